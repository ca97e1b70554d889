/*
 * Renders the runtime into a software target and saves it as PNG. The target and its canvases are
 * made on the first shot and kept, so later shots repaint only the differences.
 */
#include "runtime/Runtime.h"
#include "sdl/DamageCanvas.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "sdl/SoftwareTarget.h"

namespace pel {

struct OffscreenShots::Impl {
  std::unique_ptr<SoftwareTarget> target;
  std::unique_ptr<SdlCanvas> canvas;
  std::unique_ptr<DamageCanvas> frames;  // each shot paints what changed since the last
};

OffscreenShots::OffscreenShots(std::string contentDir, FontFiles fonts, int w, int h)
    : contentDir_(std::move(contentDir)), fonts_(std::move(fonts)), w_(w), h_(h) {}

OffscreenShots::~OffscreenShots() = default;

bool OffscreenShots::shoot(const Runtime& rt, const std::string& png, std::string& error) {
  // Stored in impl_ only once complete, so a failed start is tried again by the next shot.
  if (!impl_) {
    auto impl = std::make_unique<Impl>();
    impl->target = SoftwareTarget::make(w_, h_);
    if (!impl->target) {
      error = "cannot make an offscreen renderer";
      return false;
    }
    impl->canvas = std::make_unique<SdlCanvas>(impl->target->renderer, contentDir_, fonts_.regular,
                                               fonts_.bold);
    impl->canvas->setSize(w_, h_);
    impl->frames = std::make_unique<DamageCanvas>(*impl->canvas);
    impl_ = std::move(impl);
  }
  // One stage unit is one pixel here.
  impl_->canvas->setStageToScreen(Affine{});
  rt.render(*impl_->frames);
  // The result is not needed: when nothing changed, the target still holds the picture to save.
  impl_->frames->finish(0x000000ff);
  if (!impl_->canvas->savePng(png)) {
    error = "cannot write the picture";
    return false;
  }
  return true;
}

}  // namespace pel
