#pragma once

// Bookings from workstations served as threads of one process, as the counter serves its own: each thread a
// workstation with its booker (its engine calls, or its bare connection), logged in once and kept from slice to
// slice. They book in slices as the workstation processes do and are counted over the same window: only while every
// thread books.

#include "bench/WorkstationProcesses.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cafe::bench {

class ThreadSide : public SliceSide {
public:
    ThreadSide(const QString& progId, const QString& locator, int n, BookingSide side, double minutePrice)
        : m_slots(std::size_t(n))
    {
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([=, this] { run(i, side, locator, progId, minutePrice); });
        std::unique_lock lock(m_mutex);
        // A login's password check on a loaded machine is slow on purpose; the wait is bounded all the same.
        const bool allReady = m_changed.wait_for(lock, std::chrono::minutes(5), [&] { return m_ready == n; });
        const std::string error = m_error;
        lock.unlock();
        if (!allReady || !error.empty()) {
            stop();
            throw std::runtime_error("a workstation thread did not log in: " + (error.empty() ? "timed out" : error));
        }
    }
    ~ThreadSide() override { stop(); }
    ThreadSide(const ThreadSide&) = delete;
    ThreadSide& operator=(const ThreadSide&) = delete;

    ProcessFigure slice(double seconds, bool counted = true) override
    {
        const int n = int(m_slots.size());
        std::unique_lock lock(m_mutex);
        // All start together a moment after the last has been woken.
        m_startAt = std::chrono::steady_clock::now() + std::chrono::microseconds(50000 + 200 * n);
        m_stopAt = m_startAt + std::chrono::microseconds((long long)(seconds * 1e6));
        m_done = 0;
        ++m_generation;
        m_changed.notify_all();
        if (!m_changed.wait_until(lock, m_stopAt + std::chrono::minutes(2), [&] { return m_done == n; }))
            throw std::runtime_error("a workstation thread did not end its slice");
        int booked = 0;
        int failures = 0;
        double cpuMs = 0;
        std::vector<WorkstationBookings> bookings;
        for (const Slot& slot : m_slots) {
            booked += slot.bookings.booked;
            failures += slot.bookings.failures;
            cpuMs += slot.cpuMs;
            WorkstationBookings b;
            for (const auto& [begin, end] : slot.bookings.times) {
                b.begins.push_back(begin);
                b.ends.push_back(end);
            }
            bookings.push_back(std::move(b));
        }
        return sliceFigure(bookings, seconds, counted, booked, failures, cpuMs);
    }

private:
    struct Slot {
        SliceBookings bookings;
        double cpuMs = 0; // the thread's processor time over the slice
    };

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    void run(int i, BookingSide side, const QString& locator, const QString& progId, double minutePrice)
    {
        std::unique_ptr<WorkstationBooker> booker;
        try {
            booker = std::make_unique<WorkstationBooker>(side, locator, i, progId, minutePrice);
        } catch (const std::exception& e) {
            std::lock_guard lock(m_mutex);
            if (m_error.empty())
                m_error = e.what();
        }
        std::unique_lock lock(m_mutex);
        ++m_ready;
        m_changed.notify_all();
        long long seen = 0;
        int key = 0;
        while (true) {
            m_changed.wait(lock, [&] { return m_ending || m_generation != seen; });
            if (m_ending)
                break;
            seen = m_generation;
            const auto startAt = m_startAt;
            const auto stopAt = m_stopAt;
            lock.unlock();
            Slot slot;
            const double cpu0 = threadCpuMs();
            if (booker)
                slot.bookings = bookSlice(*booker, key, startAt, stopAt);
            slot.cpuMs = threadCpuMs() - cpu0;
            lock.lock();
            m_slots[std::size_t(i)] = std::move(slot);
            ++m_done;
            m_changed.notify_all();
        }
        lock.unlock();
        if (booker)
            booker->logOut(key + 1);
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    int m_ready = 0;
    int m_done = 0;
    long long m_generation = 0;
    bool m_ending = false;
    std::string m_error;
    std::chrono::steady_clock::time_point m_startAt;
    std::chrono::steady_clock::time_point m_stopAt;
};

} // namespace cafe::bench
