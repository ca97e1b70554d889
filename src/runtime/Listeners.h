#pragma once

#include <deque>
#include <span>
#include <vector>

#include "runtime/Event.h"

namespace pel {

// Every registration of the game in one place: touch listeners on clips and on the stage,
// per-frame callbacks and listeners of platform services. Because the registry knows each
// registration's owner, a removed clip loses all of its registrations at once.
class ListenerRegistry {
 public:
  using Thunk = void (*)(Clip* owner, const HandlerKey& key, const Event& ev);

  // Adds a registration; one that exists already adds nothing. Returns whether it was added.
  bool add(EventSource* src, EventKind kind, Clip* owner, HandlerKey key, Thunk thunk);
  // Removes a registration; an absent one is ignored.
  void remove(EventSource* src, EventKind kind, Clip* owner, const HandlerKey& key);
  bool has(EventSource* src, EventKind kind, Clip* owner, const HandlerKey& key) const;
  // How many live registrations a source has for a kind (for tests and the driver).
  int count(EventSource* src, EventKind kind) const;

  // Calls the listeners of one source. The list is fixed when the call starts: a listener added
  // meanwhile does not hear this event; one removed meanwhile is not called.
  void dispatch(EventSource* src, Event& ev);
  // Calls the listeners of every clip on the path (target first, then each ancestor), the path
  // and the lists fixed when the call starts.
  void dispatchPath(std::span<Clip* const> path, Event& ev);

  // Drops every registration whose owner or source clip has been removed.
  void dropRemoved();
  // Drops every registration with this source (a disposed service object).
  void dropSource(EventSource* src);
  // Frees dropped entries; only between dispatches.
  void compact();
  bool dispatching() const { return depth_ > 0; }

 private:
  struct Entry {
    EventSource* src;
    EventKind kind;
    Clip* owner;
    HandlerKey key;
    Thunk thunk;
    bool live;
  };
  int find(EventSource* src, EventKind kind, Clip* owner, const HandlerKey& key) const;
  void collect(EventSource* src, EventKind kind, std::vector<std::uint32_t>& out) const;
  void run(std::vector<std::uint32_t>& ids, Event& ev, bool setCurrent);
  std::vector<std::uint32_t>& buffer();

  std::deque<Entry> entries_;  // stable while dispatching
  int depth_ = 0;
  int dead_ = 0;
  std::vector<std::vector<std::uint32_t>> buffers_;  // one reusable snapshot per nesting level
};

}  // namespace pel
