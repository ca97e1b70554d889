/*
 * Checks clip parameters against the loaded content and keeps a table of what each behaviour code
 * can do. checkRole builds a ContentReader for a placed clip, lets the given function read the
 * params through a ParamSet, and returns the failure the reader holds. The reader's checks share
 * one convention: nullopt means accepted, a string is the text of the refusal. Where the scene or
 * host is unknown, a check that depends on it accepts the value. RunReader reports its failure as
 * a warning instead.
 */
#include "Roles.h"

#include <algorithm>
#include <map>

#include "runtime/Clip.h"
#include "runtime/Content.h"
#include "runtime/Runtime.h"

namespace pel {

namespace {

// Built on first use, so registration also works from static initialisers, whatever their order.
// Map nodes do not move, so a RoleInfo pointer stays valid as more roles are added.
std::map<std::string, RoleInfo>& roles() {
  static std::map<std::string, RoleInfo> r;
  return r;
}

// The clip itself wins over the clips above it; of those, the first scene in the list is taken.
const ClipDef* sceneAbove(const ClipDef* self, const std::vector<const ClipDef*>& above) {
  if (self) {
    const RoleInfo* i = roleInfo(self->code);
    if (i && i->scene) return self;
  }
  for (const ClipDef* d : above) {
    const RoleInfo* i = roleInfo(d->code);
    if (i && i->scene) return d;
  }
  return nullptr;
}

std::string describe(const ClipDef& d, const std::string& path) {
  return "clip " + d.name + (path.empty() ? "" : " (" + path + ")");
}

// A label, when given, decides alone and the number is ignored. Numbers run from 1 to `frames`
// inclusive.
bool frameIn(const ClipDef& d, const FrameRef& f) {
  if (!f.label.empty()) return d.frameOf(f.label).has_value();
  return f.number >= 1 && f.number <= d.frames;
}

std::string frameRefusal(const ClipDef& d, const FrameRef& f, const std::string& path) {
  if (!f.label.empty()) return describe(d, path) + " has no label \"" + f.label + "\"";
  return "frame " + std::to_string(f.number) + " is outside 1.." + std::to_string(d.frames) +
         " of " + describe(d, path);
}

}  // namespace

void noteRole(const std::string& code, RoleInfo info) {
  roles()[code] = std::move(info);
}

const RoleInfo* roleInfo(const std::string& code) {
  auto it = roles().find(code);
  return it == roles().end() ? nullptr : &it->second;
}

// scene_ is found from the member above_, as the argument has been moved from, and sceneParams_
// falls back on scene_. Members initialise in the order of their declaration, so the class must
// declare them in that order.
ContentReader::ContentReader(const Content& content, const ClipDef* self,
                             std::vector<const ClipDef*> above, const ClipDef* scene,
                             const nlohmann::json* sceneParams)
    : content_(content),
      self_(self),
      above_(std::move(above)),
      scene_(scene ? scene : sceneAbove(self, above_)),
      sceneParams_(sceneParams ? sceneParams
                   : scene_    ? &scene_->params
                               : nullptr) {}

// "self" and "host" start at the clip and at the first clip above it; anything else is a path from
// the scene. With "host.bg.door", substr(5) leaves "bg.door", searched as "bg" and then "door".
std::optional<std::string> ContentReader::target(const std::string& t, const FrameRef* f) {
  const ClipDef* from = nullptr;
  std::string path;
  std::string start;
  if (t == "self" || t.rfind("self.", 0) == 0) {
    from = self_;
    start = "self";
    path = t.size() > 5 ? t.substr(5) : "";
  } else if (t == "host" || t.rfind("host.", 0) == 0) {
    from = above_.empty() ? nullptr : above_.front();
    start = "host";
    path = t.size() > 5 ? t.substr(5) : "";
  } else if (t == "scene") {
    from = scene_;
    start = "the scene";
  } else {
    from = scene_;
    start = "the scene";
    path = t;
  }
  if (!from) return std::nullopt;  // placed nowhere that tells: taken as it is
  // Holds each definition the path may have reached: spans can place different classes under one
  // instance name, and "*" matches every child.
  std::vector<const ClipDef*> now{from};
  std::size_t pos = 0;
  while (!path.empty() && pos <= path.size()) {
    std::size_t dot = path.find('.', pos);
    std::string seg = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    std::vector<const ClipDef*> next;
    for (const ClipDef* d : now)
      for (const Span& s : d->spans)
        if (s.isChild && (seg == "*" || s.instance == seg))
          if (const ClipDef* c = content_.def(s.cls))
            if (std::find(next.begin(), next.end(), c) == next.end()) next.push_back(c);
    if (next.empty())
      return "no child \"" + seg + "\" in " + describe(*now.front(), "") + " (from " + start + ")";
    now = std::move(next);
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  // One candidate with the frame is enough; the refusal names the first candidate.
  if (f && std::none_of(now.begin(), now.end(), [&](const ClipDef* d) { return frameIn(*d, *f); }))
    return frameRefusal(*now.front(), *f, t);
  return std::nullopt;
}

std::optional<std::string> ContentReader::selfFrame(const FrameRef& f) {
  if (!self_ || frameIn(*self_, f)) return std::nullopt;
  return frameRefusal(*self_, f, "");
}

std::optional<std::string> ContentReader::selfChild(const std::string& name) {
  if (!self_) return std::nullopt;
  for (const Span& s : self_->spans)
    if (s.isChild && s.instance == name) return std::nullopt;
  return "no child \"" + name + "\" in clip " + self_->name;
}

std::optional<std::string> ContentReader::sound(const std::string& name) {
  if (content_.sounds.count(name)) return std::nullopt;
  return "unknown sound \"" + name + "\" (not in sounds.json)";
}

std::optional<std::string> ContentReader::item(const std::string& kind) {
  const ClipDef* d = content_.def(kind);
  if (!d) return "unknown item class \"" + kind + "\"";
  const RoleInfo* i = roleInfo(d->code);
  if (!i || !i->item) return "clip class " + kind + " is not an item";
  return std::nullopt;
}

// Three names pass whatever the scene is; others must be a key of the scene's merges or be in the
// ops of its role.
std::optional<std::string> ContentReader::op(const std::string& name) {
  if (name == "Reset" || name == "btnOn" || name == "btnOff") return std::nullopt;
  if (!scene_) return std::nullopt;
  if (sceneParams_ && sceneParams_->is_object())
    if (auto m = sceneParams_->find("merges");
        m != sceneParams_->end() && m->is_object() && m->contains(name))
      return std::nullopt;
  if (const RoleInfo* i = roleInfo(scene_->code))
    if (std::find(i->ops.begin(), i->ops.end(), name) != i->ops.end()) return std::nullopt;
  return "the scene " + scene_->name + " has no operation \"" + name + "\"";
}

std::optional<std::string> ContentReader::field(const std::string& name, FieldType want) {
  if (!scene_ || !sceneParams_ || !sceneParams_->is_object()) return std::nullopt;
  // An undeclared name counts as a flag. With fields {"n": 0, "l": []}, n is an integer field and
  // l a list, while a value of true or 1.5 makes a flag.
  FieldType have = FieldType::Flag;
  if (auto f = sceneParams_->find("fields"); f != sceneParams_->end() && f->is_object())
    if (auto v = f->find(name); v != f->end())
      have = v->is_array()            ? FieldType::List
             : v->is_number_integer() ? FieldType::Int
                                      : FieldType::Flag;
  if (have == want) return std::nullopt;
  auto word = [](FieldType t) {
    return t == FieldType::Flag ? "a flag" : t == FieldType::Int ? "an integer field" : "a list";
  };
  std::string hint = want == FieldType::Flag ? "" : " (declare it in the scene's \"fields\")";
  return "\"" + name + "\" is " + word(have) + " of the scene " + scene_->name + ", not " +
         word(want) + hint;
}

// Reports as the reader goes out of scope, when the reads are over, so at most one warning comes
// out.
RunReader::~RunReader() {
  if (const auto& f = failure())
    rt_.warn("clip class " + class_ + ": params." + f->first + ": " + f->second);
}

std::optional<CheckFailure> checkRole(const ParamSite& site,
                                      const std::function<void(ParamSet&)>& read) {
  // A scene's own params tell its fields and merges; its placement's params are merged in.
  const RoleInfo* info = roleInfo(site.def.code);
  const bool isScene = info && info->scene;
  // For a clip that is no scene the last two arguments are null, and the constructor looks for the
  // scene among the clips above.
  ContentReader r(site.content, &site.def, site.above, isScene ? &site.def : nullptr,
                  isScene ? &site.params : nullptr);
  ParamSet p(site.params, r);
  read(p);
  p.finish();
  if (const auto& f = r.failure()) return CheckFailure{f->first, f->second};
  return std::nullopt;
}

}  // namespace pel
