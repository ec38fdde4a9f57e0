/*
 * Decides which windows escape zooming and turns pixel sizes, font sizes and page frame heights
 * into scaled ones, with no stored state.
 */
#include "knih/ui/logic/zoom.h"

#include <cmath>

namespace zelvar::knih {

bool zoomExcluded(const QString& windowName, bool hasBackgroundPicture) {
    if (hasBackgroundPicture) return true;
    const QString n = windowName.toLower();
    return n == QLatin1String("zelvar") || n == QLatin1String("zelvarpar") ||
           n == QLatin1String("sklmprodejdisplej");
}

double zoomFactorForWindow(double factor, double windowFontSize) {
    return windowFontSize == 9.0 ? kFont9ZoomShare * factor : factor;
}

int zoomPixels(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

double zoomFontSize(double pointSize, double factor) { return pointSize * factor; }

// At factor 1.5 a height of 200 gives 300 - 10 = 290; at factor 1 nothing is taken off.
int zoomPageFrameHeight(int height, double factor) {
    return static_cast<int>(std::lround(height * factor - (factor - 1.0) * kPageFrameHeightLoss));
}

}  // namespace zelvar::knih
