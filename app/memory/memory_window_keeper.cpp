#include "app/memory/memory_window_keeper.h"

#include <QPointer>

#include "app/memory/pic_memory_window.h"

namespace tavlo {

namespace {

// A child of the main window that holds its memory window, which has no parent
// widget (so that it stays beside the main window, not above it), and deletes
// it with the main window. Found among the main window's own children by its
// type.
class MemoryWindowKeeper : public QObject {
public:
    explicit MemoryWindowKeeper(QObject* owner) : QObject(owner) {}
    ~MemoryWindowKeeper() override { delete window.data(); }
    QPointer<PicMemoryWindow> window;
};

MemoryWindowKeeper* KeeperOf(QObject* owner) {
    for (QObject* child : owner->children()) {
        if (auto* keeper = dynamic_cast<MemoryWindowKeeper*>(child)) {
            return keeper;
        }
    }
    return nullptr;
}

}  // namespace

PicMemoryWindow* OpenMemoryWindow(QObject* owner) {
    MemoryWindowKeeper* keeper = KeeperOf(owner);
    return keeper ? keeper->window.data() : nullptr;
}

void AdoptMemoryWindow(QObject* owner, PicMemoryWindow* window) {
    MemoryWindowKeeper* keeper = KeeperOf(owner);
    if (!keeper) {
        keeper = new MemoryWindowKeeper(owner);
    }
    delete keeper->window.data();
    keeper->window = window;
}

void NotePicChanged(QObject* owner, PicEvent event) {
    if (PicMemoryWindow* window = OpenMemoryWindow(owner)) {
        window->NoteChange(event);
    }
}

void NotePicRead(QObject* owner, const std::vector<HexWord>& read, PicEvent event) {
    if (PicMemoryWindow* window = OpenMemoryWindow(owner)) {
        window->NoteRead(read, event);
    }
}

}  // namespace tavlo
