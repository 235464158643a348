#include "model/curve_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/parameters.h"

namespace quelm {
namespace {

TEST(CurveSlot, OverlapFillsFiveCurvesThenStartsAgain) {
    auto store = std::make_unique<CurveStore>();
    int expected[] = {1, 2, 3, 4, 5, 1};
    for (int want : expected) {
        SelectCurveSlot(*store, false, true);
        EXPECT_EQ(store->CurrentCurve, want);
        EXPECT_EQ(store->CurveCount, want);
        EXPECT_EQ(store->StoredCurveCount, want);
    }
}

TEST(CurveSlot, FitModeWritesCurveTwoAndWithoutOverlapCurveOne) {
    auto store = std::make_unique<CurveStore>();
    SelectCurveSlot(*store, true, true);
    EXPECT_EQ(store->CurrentCurve, 2);
    EXPECT_EQ(store->CurveCount, 2);
    SelectCurveSlot(*store, false, false);
    EXPECT_EQ(store->CurrentCurve, 1);
    EXPECT_EQ(store->CurveCount, 1);
}

TEST(CurveStoreBounds, IndexBeyondTheStoreRaisesSubscriptError) {
    auto store = std::make_unique<CurveStore>();
    EXPECT_NO_THROW(store->X(4000) = 1.0);
    EXPECT_THROW(store->X(4001) = 1.0, RunError);
    EXPECT_NO_THROW(store->Y(4000, 6) = 1.0);
    EXPECT_THROW(store->Y(1, 7), RunError);
    EXPECT_THROW(store->Y(-1, 1), RunError);
    try {
        store->Y(4001, 1);
    } catch (const RunError& e) {
        EXPECT_EQ(e.Description(), "Subscript out of range");
    }
}

TEST(ParameterDefaults, InitialValues) {
    ParameterSet p;
    EXPECT_DOUBLE_EQ(p.Temperature, 298.14);
    EXPECT_NEAR(p.Rotation, 10.472, 1e-3);
    EXPECT_FALSE(p.CaseCode.has_value());
    EXPECT_TRUE(p.Digital);
}

}  // namespace
}  // namespace quelm
