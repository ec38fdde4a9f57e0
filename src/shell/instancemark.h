// The single-instance mark of a user's session: an exclusive lock on a file in the user's
// runtime folder, held for the life of the process. The kernel drops the lock when the process
// ends, however it ends, so a start after the first ended is a first instance again.
#pragma once

#include <QString>

namespace zelvar::shell {

// The mark's name, the same for every installation.
inline const QString kInstanceMarkName = QStringLiteral("5cb66c72-d88a-4fa6-b894-2b48f090bf76");

class InstanceMark {
public:
    // Takes the mark in `folder` (the per-user runtime folder).
    explicit InstanceMark(const QString& folder);
    ~InstanceMark();
    InstanceMark(const InstanceMark&) = delete;
    InstanceMark& operator=(const InstanceMark&) = delete;

    // False when another process of this user holds the mark already.
    bool first() const { return first_; }
    void release();

private:
    int fd_ = -1;
    bool first_ = true;
};

// The per-user runtime folder: XDG_RUNTIME_DIR from the environment service, else the one Qt
// names for the user.
QString instanceMarkFolder();

}  // namespace zelvar::shell
