#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class SaveData;

// The album entry of failure kind n (param "n"): frame 1 unmet (`fcat<n>` 0), frame 2
// collected, with the picture button `st1Btn` and the new badge `newMc` while the key is 1.
// A tap on the picture marks it seen (2) and opens its detail, `plof1Mc` frame n + 1.
class AlbumEntry : public Clip {
 public:
  explicit AlbumEntry(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  void setUp();

  std::string appid;
  SaveData* so = nullptr;
  int i = 0;
  Clip* parentObject = nullptr;

 private:
  void frame1();
  void frame2();
  void st1BtnClick();
  std::string key() const { return "fcat" + std::to_string(n_); }

  int n_;
};

}  // namespace pel
