/*
 * Registers the screen classes with the clip factory, each under a string equal to its class name.
 * The string is the key and is independent of the C++ name, so renaming a class does not change
 * it; a new screen needs its own line here.
 */
#include "Register.h"

#include "AlbumDetailClose.h"
#include "AlbumEntry.h"
#include "AlbumNavStrip.h"
#include "AlbumScreen.h"
#include "EndingMark.h"
#include "EndingSequence.h"
#include "HomeScreen.h"
#include "LinkButton.h"
#include "PromoWindow.h"
#include "ShareButton.h"
#include "StageButton.h"
#include "StageSelectScreen.h"
#include "runtime/ClipFactory.h"

namespace pel {

void registerScreens(ClipFactory& f) {
  f.add<HomeScreen>("HomeScreen");
  f.add<EndingMark>("EndingMark");
  f.add<EndingSequence>("EndingSequence");
  f.add<PromoWindow>("PromoWindow");
  f.add<StageSelectScreen>("StageSelectScreen");
  f.add<StageButton>("StageButton");
  f.add<AlbumScreen>("AlbumScreen");
  f.add<AlbumNavStrip>("AlbumNavStrip");
  f.add<AlbumEntry>("AlbumEntry");
  f.add<AlbumDetailClose>("AlbumDetailClose");
  f.add<LinkButton>("LinkButton");
  f.add<ShareButton>("ShareButton");
}

}  // namespace pel
