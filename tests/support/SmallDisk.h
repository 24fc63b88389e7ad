#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own, for tests that fill a real file system or make
// it read-only. Only root may mount, and a container may forbid it even
// then: mounted() says whether the disk is there, and tests fall back to the
// platform's injected faults otherwise.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Writes filler files until the disk refuses another byte.
    void fill();
    // Removes the filler again: the space comes back.
    void freeSpace();
    // Remounts the disk read-only or writable; false when that failed.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    int m_kilobytes;
};
