// The time stepping the digital engines share: variable-step BDF2 with one restart rule, the
// expanding sub-steps after a potential jump, a cache of prepared step matrices keyed by the
// effective step they were prepared for, and the counters a run returns.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quelm {

// What a run did, for the Time report: time steps, factorisations of step matrices, Newton
// iterations (second-order chemistry), and steps rejected and taken again (none: the plans
// are fixed in advance).
struct StepCounters {
    long steps = 0;
    long factorisations = 0;
    long newtonIterations = 0;
    long rejectedSteps = 0;
};

// The weights of one step of variable-step BDF2, a0 c(n+1) - a1 c(n) + a2 c(n-1) = dt F(c(n+1))
// with w = dt / dt(n-1) (Britz, Digital Simulation in Electrochemistry, 3rd ed., Springer 2005,
// ch. 6; Hairer and Wanner, Solving Ordinary Differential Equations II, 1996).
struct Bdf2Weights {
    double a0 = 1.0;
    double a1 = 1.0;
    double a2 = 0.0;
};

// Backward Euler (a0 = a1 = 1, a2 = 0) after a restart (no history: the first step after a
// potential jump or a fresh profile) or a step ratio at or beyond 2.4, just inside BDF2's
// zero-stability limit 1 + sqrt(2); BDF2 otherwise.
inline Bdf2Weights VariableBdf2(double dt, double dtPrev, bool history) {
    Bdf2Weights b;
    if (!history) return b;
    const double w = dt / dtPrev;
    if (!(w < 2.4)) return b;
    b.a0 = (1.0 + 2.0 * w) / (1.0 + w);
    b.a1 = 1.0 + w;
    b.a2 = w * w / (1.0 + w);
    return b;
}

// The sub-steps from a potential jump to the time `length` after it: `count` steps growing by
// `growth`, dt1 g^(i-1), the last one ending at `length` exactly (Feldberg and Goldstein,
// J. Electroanal. Chem. 397 (1995) 1). `ends` are the times after the jump at which they end.
struct ExpandingSteps {
    std::vector<double> sizes;
    std::vector<double> ends;
};

// The steps growing by `growth` whose first is `firstFraction` of their sum.
inline int ExpandingStepCount(double growth, double firstFraction) {
    return static_cast<int>(
        std::ceil(std::log(1.0 + (growth - 1.0) / firstFraction) / std::log(growth)));
}

inline void PlanExpandingSteps(double length, int count, double growth, ExpandingSteps& plan) {
    plan.sizes.resize(static_cast<std::size_t>(count));
    plan.ends.resize(static_cast<std::size_t>(count));
    const double dt1 = length * (growth - 1.0) / (std::pow(growth, count) - 1.0);
    double t = 0.0;
    for (int i = 0; i < count; ++i) {
        const double dt = i + 1 == count ? length - t : dt1 * std::pow(growth, i);
        t += dt;
        plan.sizes[static_cast<std::size_t>(i)] = dt;
        plan.ends[static_cast<std::size_t>(i)] = i + 1 == count ? length : t;
    }
}

// The sub-steps from a potential jump to the time `length` after it in `count` equal steps:
// backward Euler for the first, BDF2 for the others. The current sampled at the end keeps
// what the first steps get wrong only in the small measure the profile's early disturbance
// has left by then, so the steps need not grow from a tiny first one: against the exact
// superposition of Cottrell responses (reversible, planar; tests/digital_accuracy_test.cpp)
// 20 steps leave the sampled current of a drop, a pulse or a square-wave half-period within
// 0.07 %, where the 68 expanding steps of the earlier plan left 0.06 %, and the error falls
// as count^-2.5. All of them share two step matrices (the first step's and the others'), so
// a periodic waveform factorises twice per distinct stage length for the whole run. With an
// ohmic drop the first instants after a jump, limited by Ru, set the sampled current (even
// steps left a DC curve at 100 ohm 0.3 % off): the engines keep the expanding steps there.
inline void PlanEvenSteps(double length, int count, ExpandingSteps& plan) {
    plan.sizes.assign(static_cast<std::size_t>(count), length / count);
    plan.ends.resize(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        plan.ends[static_cast<std::size_t>(i - 1)] = i == count ? length : length * i / count;
}

// The step matrices prepared so far, one per distinct effective step. Steps that differ only
// by rounding (1e-11 relative) share one. When the cache is full the entry used least
// recently is prepared again for the new step, so a run whose distinct steps fit (a periodic
// waveform's: those of one period) prepares each of them once however many points it has.
template <typename Entry>
class StepMatrixCache {
  public:
    // At most `capacity` entries (at least one); the slots are reserved at once.
    void SetCapacity(std::size_t capacity) {
        capacity_ = capacity < 1 ? 1 : capacity;
        slots_.reserve(capacity_);
    }

    // The entry for `key`; a new one is made by add(Entry&) (a fresh entry: give it its
    // storage) and every miss prepares it by prepare(Entry&, key).
    template <typename Add, typename Prepare>
    Entry& For(double key, Add&& add, Prepare&& prepare) {
        ++clock_;
        const std::size_t count = slots_.size();
        // The search starts after the last hit: a run walks through its steps in order.
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t at = (last_ + n) % count;
            if (std::abs(slots_[at].key - key) <= 1e-11 * std::abs(key)) {
                last_ = at;
                slots_[at].used = clock_;
                return slots_[at].entry;
            }
        }
        std::size_t at = count;
        if (count < capacity_) {
            slots_.emplace_back();
            add(slots_.back().entry);
        } else {
            at = 0;
            for (std::size_t n = 1; n < count; ++n)
                if (slots_[n].used < slots_[at].used) at = n;
        }
        Slot& slot = slots_[at];
        slot.key = key;
        slot.used = clock_;
        last_ = at;
        prepare(slot.entry, key);
        ++factorisations_;
        return slot.entry;
    }

    long Factorisations() const { return factorisations_; }
    std::size_t Size() const { return slots_.size(); }

  private:
    struct Slot {
        double key = 0.0;
        unsigned long used = 0;
        Entry entry{};
    };
    std::size_t capacity_ = 1;
    std::vector<Slot> slots_;
    std::size_t last_ = 0;
    unsigned long clock_ = 0;
    long factorisations_ = 0;
};

// The steps through a ramp of length T while the double layer charges through Ru: from
// `first`, each a tenth longer than the one before and never longer than `cap`, with no
// sliver at the end (the last one or two steps share what is left). `step(h, t)` takes each
// step, t being the time reached; `first` is left at the next step's length.
template <typename Step>
void ChargingSubSteps(double& first, double cap, double T, Step&& step) {
    double t = 0.0;
    while (T - t > 1e-12 * T) {
        double h = std::min(first, cap);
        const double left = T - t;
        if (left < 1.5 * h)
            h = left;
        else if (left < 2.0 * h)
            h = left / 2.0;
        t = h == left ? T : t + h;
        step(h, t);
        first *= 1.1;
    }
}

}  // namespace quelm
