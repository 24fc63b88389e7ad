#pragma once

#include "Db.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace laundry {

struct StorageOptions {
    std::string path;             // a SQLite file or a postgresql:// location
    int busyTimeoutMs = 5000;     // only another program can hold the write lock
    std::string vfs;              // SQLite VFS by name; empty: the default
    std::size_t maxGroup = 64;    // writes committed together at most
    std::size_t idleReaders = 8;  // reader connections kept open
};

// The laundry database as the server uses it. Connections stay open (closing
// the last one makes SQLite checkpoint and delete its WAL, several syncs).
// Every write goes through one writer thread: no two writers of this process
// ever wait on each other's lock, and whatever queued up while one commit was
// syncing is committed together with the next sync. On PostgreSQL other
// server processes may write to the same database: each group takes the
// database's write lock (Db::BeginWrite), so they take turns as on SQLite. A
// group that fails with a serialization failure or deadlock all the same is
// run again whole, so a job may run more than once and must not change
// anything but the database and its own result.
class Storage {
public:
    // Opens the writer's connection; throws DbError when it cannot.
    explicit Storage(StorageOptions options);
    // Finishes what is queued, then closes every connection.
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Runs job on the writer's connection inside a write transaction it may
    // share with other jobs, and returns once its changes are durable. A job
    // that throws leaves none of its changes and its exception is rethrown
    // here; so is a failed commit.
    template <class Job>
    auto Write(Job job) -> decltype(job(std::declval<Db&>())) {
        using Result = decltype(job(std::declval<Db&>()));
        if constexpr (std::is_void_v<Result>) {
            Submit([&](Db& db) { job(db); });
        } else {
            std::optional<Result> result;
            Submit([&](Db& db) { result.emplace(job(db)); });
            return std::move(*result);
        }
    }

    // Runs job on a reader connection of its own; it sees committed data only.
    template <class Job>
    auto Read(Job job) -> decltype(job(std::declval<Db&>())) {
        Lease lease(*this);
        return job(*lease.db);
    }

    // Writes queued or being committed, for tests that need a queue to form.
    std::size_t WritesUnfinished() const;
    // Commits made so far (each holding one or more writes).
    std::size_t Commits() const;

private:
    struct Job {
        std::function<void(Db&)> run;
        std::promise<void> done;
    };
    struct Lease {
        explicit Lease(Storage& storage);
        ~Lease();
        Storage& storage;
        std::unique_ptr<Db> db;
    };

    void Submit(std::function<void(Db&)> run);
    void WriterLoop();
    void CommitGroup(std::vector<Job>& group);
    // One transaction for the group; false when it lost a race with another
    // server process and was rolled back whole, to be run again.
    bool TryGroup(std::vector<Job>& group, std::vector<std::exception_ptr>& failed);
    std::unique_ptr<Db> Open();

    StorageOptions m_options;
    std::unique_ptr<Db> m_writerDb;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::size_t m_commits = 0;
    std::size_t m_committing = 0;  // writes in the group being committed
    std::vector<std::unique_ptr<Db>> m_idle;
    std::thread m_writer;
};

}  // namespace laundry
