#include "model/curve_store.h"

namespace quelm {

void SelectCurveSlot(CurveStore& store, bool fitMode, bool overlap) {
    if (fitMode) {
        store.CurveCount = store.CurrentCurve = store.StoredCurveCount = 2;
    } else if (overlap && store.CurveCount < 5) {
        store.CurveCount = store.CurveCount + 1;
        store.CurrentCurve = store.StoredCurveCount = store.CurveCount;
    } else {
        store.CurveCount = store.CurrentCurve = store.StoredCurveCount = 1;
    }
}

}  // namespace quelm
