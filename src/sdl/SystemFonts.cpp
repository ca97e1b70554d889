#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>

#include "sdl/Platform.h"

namespace pel {

namespace {

template <class T, void (*Free)(T*)>
struct Freed {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};

}  // namespace

// Every font that the system's font configuration knows is listed once, from a configuration
// read afresh (so a font added since, or a changed HOME, is seen), and the files are matched
// by their names.
FontFiles findFonts(const std::string& regular, const std::string& bold) {
  FontFiles found;
  if (regular.empty() && bold.empty()) return found;
  std::unique_ptr<FcConfig, Freed<FcConfig, FcConfigDestroy>> config(FcInitLoadConfigAndFonts());
  if (!config) return found;
  std::unique_ptr<FcPattern, Freed<FcPattern, FcPatternDestroy>> all(FcPatternCreate());
  std::unique_ptr<FcObjectSet, Freed<FcObjectSet, FcObjectSetDestroy>> files(
      FcObjectSetBuild(FC_FILE, nullptr));
  if (!all || !files) return found;
  std::unique_ptr<FcFontSet, Freed<FcFontSet, FcFontSetDestroy>> fonts(
      FcFontList(config.get(), all.get(), files.get()));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    const std::filesystem::path path(reinterpret_cast<const char*>(file));
    const std::string name = path.filename().string();
    if (found.regular.empty() && !regular.empty() && name == regular) found.regular = path.string();
    if (found.bold.empty() && !bold.empty() && name == bold) found.bold = path.string();
  }
  return found;
}

std::string findFont(const std::string& fileName) {
  return findFonts(fileName, {}).regular;
}

}  // namespace pel
