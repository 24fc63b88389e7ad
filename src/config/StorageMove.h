#pragma once

#include <QString>
#include <QStringList>

// What a move of the data between storage locations did.
struct StorageMoveResult {
    enum Outcome {
        Moved,          // every file is in the new place (some old copies may remain)
        NothingToMove,  // the old place has no data folder (a card that was taken out)
        NotMoved,       // nothing changed hands: the data stays whole in the old place
    };
    Outcome outcome = NotMoved;
    // Files (as "Linen_XML\name" or "Linen_XML\Backup_XML\name") that could
    // not be copied and checked; with any of them nothing is moved.
    QStringList notCopied;
    // Files that are safely in the new place but could not be removed from the old one.
    QStringList notRemoved;
    // The new place's folders could not be made.
    bool folderFailed = false;
};

// Moves the data folder and its backup folder from one storage location to
// another (locations as the Storagelocation property holds them; empty is
// main memory). The new place's data and backup files are deleted first.
// Every file is copied and read back before any old copy is removed; when
// one cannot be copied, the copies already made are taken away again and the
// data stays in the old place, whole. The log folder stays where it is.
StorageMoveResult MoveDataStorage(const QString& fromLocation, const QString& toLocation);
