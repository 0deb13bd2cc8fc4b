#pragma once
// The main window's one memory window: kept by a child of the main window, so it
// is deleted with the main window at the latest, and told what the main window
// did to the PIC.

#include <QObject>
#include <vector>

#include "app/memory/memory_texts.h"
#include "pic/hex_image.h"

namespace tavlo {

class PicMemoryWindow;

// The memory window `owner` (the main window) has open, if any.
PicMemoryWindow* OpenMemoryWindow(QObject* owner);
// Makes `window` the one `owner` has open: deleted with `owner` at the latest.
void AdoptMemoryWindow(QObject* owner, PicMemoryWindow* window);
// Tell the memory window `owner` has open, if any.
void NotePicChanged(QObject* owner, PicEvent event);
void NotePicRead(QObject* owner, const std::vector<HexWord>& read, PicEvent event);

}  // namespace tavlo
