#include "Storage.h"

namespace laundry {

Storage::Storage(StorageOptions options) : m_options(std::move(options)) {
    m_writerDb = Open();
    m_writer = std::thread([this] { WriterLoop(); });
}

Storage::~Storage() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

std::unique_ptr<Db> Storage::Open() {
    return std::make_unique<Db>(m_options.path, Db::Mode::ReadWrite, m_options.busyTimeoutMs,
                                m_options.vfs);
}

void Storage::Submit(std::function<void(Db&)> run) {
    Job job{std::move(run), {}};
    std::future<void> done = job.done.get_future();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    done.get();
}

std::size_t Storage::WritesUnfinished() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size() + m_committing;
}

std::size_t Storage::Commits() const {
    std::lock_guard lock(m_mutex);
    return m_commits;
}

void Storage::WriterLoop() {
    std::vector<Job> group;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                return;  // stopping, and nothing left to write
            }
            while (!m_queue.empty() && group.size() < m_options.maxGroup) {
                group.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            m_committing = group.size();
        }
        CommitGroup(group);
        group.clear();
        std::lock_guard lock(m_mutex);
        m_committing = 0;
    }
}

namespace {

// How often a group that lost a race with another server process on the
// same PostgreSQL database is run again before its writers are told.
constexpr int kAttempts = 20;

bool Retryable(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        return e.IsRetryable();
    } catch (...) {
        return false;
    }
}

}  // namespace

void Storage::CommitGroup(std::vector<Job>& group) {
    std::vector<std::exception_ptr> failed(group.size());
    for (int attempt = 1; !TryGroup(group, failed) && attempt < kAttempts; ++attempt) {
        failed.assign(group.size(), nullptr);
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_commits;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (failed[i]) {
            group[i].done.set_exception(failed[i]);
        } else {
            group[i].done.set_value();
        }
    }
}

bool Storage::TryGroup(std::vector<Job>& group, std::vector<std::exception_ptr>& failed) {
    if (m_writerDb->IsBroken()) {
        // The database server went away (restarted, or the network cut):
        // a new connection, once it is back.
        try {
            m_writerDb = Open();
        } catch (...) {
            for (auto& f : failed) {
                f = std::current_exception();
            }
            return true;
        }
    }
    Db& db = *m_writerDb;
    // Every job gets this when the whole group has to go: it lost a race or
    // its connection before it committed (worth another try), or the
    // transaction could not be had at all.
    const auto failAll = [&](std::exception_ptr error) {
        db.Rollback();
        for (auto& f : failed) {
            f = error;
        }
        return !Retryable(error) && !db.IsBroken();
    };
    try {
        db.BeginWrite();
    } catch (...) {
        // Another program holds the lock past the busy time-out.
        return failAll(std::current_exception());
    }
    // Each job in a savepoint of its own: one that fails takes back its own
    // changes and no one else's.
    for (std::size_t i = 0; i < group.size(); ++i) {
        try {
            db.Exec("SAVEPOINT job");
            group[i].run(db);
            db.Exec("RELEASE job");
        } catch (...) {
            if (Retryable(std::current_exception()) || db.IsBroken()) {
                return failAll(std::current_exception());
            }
            failed[i] = std::current_exception();
            try {
                db.Exec("ROLLBACK TO job");
                db.Exec("RELEASE job");
            } catch (...) {
                // The transaction itself is gone (SQLite rolled it back):
                // nothing of this group can be committed.
                for (std::size_t j = 0; j < group.size(); ++j) {
                    if (!failed[j]) {
                        failed[j] = std::current_exception();
                    }
                }
                break;
            }
        }
    }
    try {
        db.Exec("COMMIT");
    } catch (...) {
        // A connection lost during COMMIT leaves it unknown whether the
        // group was stored: that is reported, never run again.
        if (Retryable(std::current_exception())) {
            db.Rollback();
            for (auto& f : failed) {
                f = std::current_exception();
            }
            return false;
        }
        db.Rollback();
        for (auto& f : failed) {
            if (!f) {
                f = std::current_exception();
            }
        }
    }
    return true;
}

Storage::Lease::Lease(Storage& s) : storage(s) {
    for (;;) {
        {
            std::lock_guard lock(storage.m_mutex);
            if (storage.m_idle.empty()) {
                break;
            }
            db = std::move(storage.m_idle.back());
            storage.m_idle.pop_back();
        }
        if (!db->IsBroken()) {
            break;  // else PostgreSQL closed it while it was idle
        }
        db.reset();
    }
    if (!db) {
        db = storage.Open();
    }
}

Storage::Lease::~Lease() {
    // A reader that failed half-way may have left its snapshot open.
    if (db->InTransaction()) {
        db->Rollback();
    }
    std::lock_guard lock(storage.m_mutex);
    if (!db->IsBroken() && storage.m_idle.size() < storage.m_options.idleReaders) {
        storage.m_idle.push_back(std::move(db));
    }
}

}  // namespace laundry
