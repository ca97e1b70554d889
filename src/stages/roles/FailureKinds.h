#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ClipFactory.h"

namespace pel {

struct Content;

// One failure animation of the failure kind table (content, clips/failure_kinds.json): the
// stage whose route it ends, its last frame, the sounds it plays and the steps it must take on
// the way, by frame.
struct FailureMember {
  int stage = 0;
  int last = 0;
  std::map<int, std::string> sounds;
  std::map<int, std::vector<nlohmann::json>> steps;
};

// Kind (1..21) → its members; every kind has one, kind 10 three.
using FailureKindTable = std::map<int, std::vector<FailureMember>>;

// Reads the table from the content once; a malformed row is a failure naming file and row.
std::optional<ContentFailure> readFailureKinds(const Content& content, FailureKindTable& out);

// Every FailureClip (each class, and each placement whose span gives it params of its own)
// plays as a member of its kind: the same last frame and the same sounds at the same frames,
// and every step that the member takes. Other steps, which only change how the scene looks,
// are the stage's own. A clip that matches no member is refused, naming its file, clip and
// field.
std::optional<ContentFailure> checkFailureKinds(const Content& content);

}  // namespace pel
