/*
 * Keeps registrations in one deque and marks dropped ones dead instead of erasing them, so the
 * indices a running dispatch has collected stay valid. A dispatch gathers the matching indices
 * into the buffer of its nesting level, and run checks each entry again before calling it. Since
 * live entries have their source dereferenced, dropSource must run before a source is destroyed.
 */
#include "runtime/Listeners.h"

#include "runtime/Clip.h"

namespace pel {

int ListenerRegistry::find(EventSource* src, EventKind kind, Clip* owner,
                           const HandlerKey& key) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.live && e.src == src && e.kind == kind && e.owner == owner && e.key == key)
      return static_cast<int>(i);
  }
  return -1;
}

bool ListenerRegistry::add(EventSource* src, EventKind kind, Clip* owner, HandlerKey key,
                           Thunk thunk) {
  if (!src || !owner || owner->isRemoved()) return false;
  if (Clip* c = src->asClip(); c && c->isRemoved()) return false;
  if (find(src, kind, owner, key) >= 0) return false;
  entries_.push_back(Entry{src, kind, owner, key, thunk, true});
  return true;
}

void ListenerRegistry::remove(EventSource* src, EventKind kind, Clip* owner,
                              const HandlerKey& key) {
  if (!src) return;
  int i = find(src, kind, owner, key);
  if (i < 0) return;
  // Adding the same handler again makes a new entry at the end, so it then runs after the
  // listeners that stayed, and a dispatch already under way does not reach it.
  entries_[i].live = false;
  ++dead_;
}

bool ListenerRegistry::has(EventSource* src, EventKind kind, Clip* owner,
                           const HandlerKey& key) const {
  return find(src, kind, owner, key) >= 0;
}

int ListenerRegistry::count(EventSource* src, EventKind kind) const {
  int n = 0;
  for (const Entry& e : entries_)
    if (e.live && e.src == src && e.kind == kind) ++n;
  return n;
}

std::vector<std::uint32_t>& ListenerRegistry::buffer() {
  // A dispatch from inside a handler finds depth_ at 1 or more and gets its own buffer, leaving
  // the outer snapshot untouched.
  if (static_cast<int>(buffers_.size()) <= depth_) buffers_.resize(depth_ + 1);
  auto& b = buffers_[depth_];
  b.clear();
  return b;
}

void ListenerRegistry::collect(EventSource* src, EventKind kind,
                               std::vector<std::uint32_t>& out) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.live && e.src == src && e.kind == kind) out.push_back(static_cast<std::uint32_t>(i));
  }
}

void ListenerRegistry::run(std::vector<std::uint32_t>& ids, Event& ev, bool setCurrent) {
  ++depth_;
  // `ids` lives in buffers_[depth_ - 1]; nested dispatches use deeper buffers. The outer vector
  // may grow while we run, so index it afresh each time.
  const int level = depth_ - 1;
  for (std::size_t n = 0; n < buffers_[level].size(); ++n) {
    Entry e = entries_[buffers_[level][n]];  // a copy: the deque may grow during the call
    // An earlier listener of this same event may have removed this registration or its clips since
    // the snapshot was taken.
    if (!e.live || e.owner->isRemoved()) continue;
    Clip* srcClip = e.src->asClip();
    if (srcClip && srcClip->isRemoved()) continue;
    if (setCurrent) ev.currentTarget = srcClip;
    e.thunk(e.owner, e.key, ev);
  }
  (void)ids;
  --depth_;
}

void ListenerRegistry::dispatch(EventSource* src, Event& ev) {
  auto& ids = buffer();
  collect(src, ev.kind, ids);
  if (ids.empty()) return;
  run(ids, ev, src->asClip() != nullptr);
}

void ListenerRegistry::dispatchPath(std::span<Clip* const> path, Event& ev) {
  auto& ids = buffer();
  for (Clip* c : path) collect(c, ev.kind, ids);
  if (ids.empty()) return;
  run(ids, ev, true);
}

void ListenerRegistry::dropRemoved() {
  for (Entry& e : entries_) {
    if (!e.live) continue;
    Clip* srcClip = e.src->asClip();
    if (e.owner->isRemoved() || (srcClip && srcClip->isRemoved())) {
      e.live = false;
      ++dead_;
    }
  }
}

void ListenerRegistry::dropSource(EventSource* src) {
  for (Entry& e : entries_) {
    if (e.live && e.src == src) {
      e.live = false;
      ++dead_;
    }
  }
}

void ListenerRegistry::compact() {
  // Erasing shifts the indices of later entries, which would make a running snapshot call the
  // wrong listeners.
  if (depth_ > 0 || dead_ == 0) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.live; });
  dead_ = 0;
}

}  // namespace pel
