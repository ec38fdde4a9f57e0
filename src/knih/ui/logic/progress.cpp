/*
 * Works out the progress window's display values from plain numbers and text, with no widget
 * involved: a message gives a line count, a line count gives a label height, and a percent gives
 * one display step or none.
 */
#include "knih/ui/logic/progress.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zelvar::knih {

namespace {

int wrappedLines(const QString& line, int width) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return 1;
    int lines = 1;
    int used = 0;
    for (const QString& word : words) {
        int len = word.size();
        // The joining blank counts too: words of 3 and 6 characters fill a width of 10 exactly.
        if (used > 0 && used + 1 + len <= width) {
            used += 1 + len;
            continue;
        }
        if (used > 0) {
            ++lines;
            used = 0;
        }
        // A word wider than the memo is broken at the width.
        while (len > width) {
            // A first word of 120 characters at width 50 takes two breaks and leaves 20 characters
            // on the third line.
            ++lines;
            len -= width;
        }
        used = len;
    }
    return lines;
}

}  // namespace

int memoLineCount(const QString& text, int width) {
    if (text.isEmpty() || width <= 0) return 0;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A final line break does not open another line.
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    int lines = 0;
    for (const QString& line : t.split(QLatin1Char('\n'))) lines += wrappedLines(line, width);
    return lines;
}

int progressLabelHeight(int initialHeight, int lines) {
    return initialHeight + std::max(0, lines - 1) * initialHeight;
}

std::optional<ProgressStep> progressStep(double percent, int lastPercent, int barFrameWidth,
                                         bool movable) {
    // Clamping would let NaN through, and converting it to int is undefined.
    if (std::isnan(percent)) percent = 0;
    if (percent < 100 && static_cast<int>(std::trunc(percent)) == lastPercent) return std::nullopt;
    const double clamped = std::clamp(percent, 0.0, 100.0);
    ProgressStep s;
    s.percent = static_cast<int>(std::trunc(clamped));
    // Uses the percent before truncation, so 37.5 in a 206 pixel frame gives 75 pixels, while the
    // label says 37%.
    s.barWidth = static_cast<int>(std::trunc(clamped * std::max(0, barFrameWidth - 6) / 100.0));
    s.label = QString::number(s.percent) + QStringLiteral("% ");
    if (movable) s.caption = QString::number(s.percent) + QStringLiteral("% Pracuji ...");
    s.whiteText = s.percent > 44;
    s.finished = s.percent >= 100;
    return s;
}

}  // namespace zelvar::knih
