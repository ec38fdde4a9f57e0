/*
 * Builds one desktop tile, a picture above a caption, and turns mouse events on it into signals.
 * The picture comes from an override, the program folder or a drawing made here. Events of the two
 * labels arrive through eventFilter and those of the bare tile through its own handlers, and both
 * paths meet in handleMouse. The underline of the caption's font doubles as the hover state, which
 * handleMouse reads before it emits hovered.
 */
#include "shell/desktop/contbase.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace zelvar::shell::desktop {

namespace {

// The parts have to fit the tile: the picture starts at 1 and ends at 33, above the caption at 35,
// which ends at 71 of 72.
constexpr int kTileWidth = 62;
constexpr int kTileHeight = 72;
constexpr int kPictureSize = 32;
constexpr int kCaptionTop = 35;
constexpr int kCaptionHeight = 36;
constexpr double kCaptionPoints = 7.5;

// Colour of the drawn picture by the picture's folder (the agenda it belongs to).
QColor folderColour(const QString& picture) {
    // The first match wins, so a path holding both "fakturace" and "podvojné" gets the colour of
    // "fakturace".
    const QString p = picture.toLower();
    if (p.contains(QStringLiteral("fakturace"))) return QColor(230, 126, 34);
    if (p.contains(QStringLiteral("sklad"))) return QColor(141, 110, 99);
    if (p.contains(QStringLiteral("mzdy"))) return QColor(67, 160, 71);
    if (p.contains(QStringLiteral("seznamy"))) return QColor(0, 137, 123);
    if (p.contains(QStringLiteral("údržba"))) return QColor(96, 125, 139);
    if (p.contains(QStringLiteral("podvojné"))) return QColor(123, 31, 162);
    if (p.contains(QStringLiteral("jednoduché"))) return QColor(57, 73, 171);
    if (p.contains(QStringLiteral("prvotní"))) return QColor(198, 40, 40);
    return QColor(30, 136, 229);
}

// Initials of the caption's words ("Faktury vystavené" → "FV").
QString initials(const QString& caption) {
    QString out;
    for (const QString& w : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // In "Faktury vysta- vené" the middle piece is skipped and the result is "FV". Words not
        // starting with a letter add nothing; if none does, the caption's first character is used.
        if (w.endsWith(QLatin1Char('-'))) continue;  // the first half of a broken word
        if (w.at(0).isLetter()) out += w.at(0).toUpper();
        if (out.size() == 2) break;
    }
    if (out.isEmpty()) out = caption.trimmed().left(1).toUpper();
    return out;
}

QPixmap drawnPicture(const TileDef& def) {
    QPixmap pm(kPictureSize, kPictureSize);
    // A new pixmap has undefined content, so the corners outside the rounded shape must be
    // cleared.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = folderColour(def.picture);
    p.setBrush(c);
    p.setPen(c.darker(130));
    p.drawRoundedRect(QRectF(1.5, 1.5, kPictureSize - 3, kPictureSize - 3), 6, 6);
    QFont f = p.font();
    f.setBold(true);
    // Sized in pixels, so the initials keep their proportion to the 32-pixel picture at any screen
    // resolution.
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kPictureSize, kPictureSize), Qt::AlignCenter, initials(def.caption));
    return pm;
}

}  // namespace

QPixmap ContBase::picture(const TileDef& def, const QString& programDir) {
    const QString override = ikonyOverride(programDir, def.picture);
    if (!override.isEmpty()) {
        QPixmap pm(override);
        // A file that does not load as an image falls through to the next source, so a damaged one
        // still leaves the tile with a picture.
        if (!pm.isNull())
            return pm.scaled(kPictureSize, kPictureSize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    const QString file =
        QDir(programDir)
            .filePath(QString(def.picture).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo(file).isFile()) {
        QPixmap pm(file);
        if (!pm.isNull()) return pm;
    }
    return drawnPicture(def);
}

ContBase::ContBase(const TileDef& def, const QString& programDir, QWidget* parent,
                   std::optional<QPoint> position)
    : QWidget(parent), def_(def) {
    setObjectName(def.name);
    // Tracking reports moves without a pressed button. It is not inherited by children, so both
    // labels switch it on themselves.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    resize(kTileWidth, kTileHeight);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setPixmap(picture(def, programDir));
    // Pictures from the program folder come in their own size and are fitted to the label here.
    image_->setScaledContents(true);
    image_->setGeometry((kTileWidth - kPictureSize) / 2, 1, kPictureSize, kPictureSize);
    image_->setMouseTracking(true);
    image_->installEventFilter(this);

    label_ = new QLabel(def.caption, this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = label_->font();
    f.setPointSizeF(kCaptionPoints);
    label_->setFont(f);
    label_->setGeometry(0, kCaptionTop, kTileWidth, kCaptionHeight);
    label_->setMouseTracking(true);
    label_->installEventFilter(this);

    if (position) {
        move(*position);
        show();
    } else {
        // Without a position the tile stays hidden until it is shown from outside.
        hide();
    }
}

void ContBase::applyZoom(double zoom) {
    if (zoom == 1.0) return;
    // Works on the current sizes, so repeated calls multiply. A zoom of 1.25 makes the width 78
    // (77.5 rounded up) and the picture 40, placed at 19; the tile is resized first because the
    // centring uses its new width.
    auto z = [zoom](int v) { return int(v * zoom + 0.5); };
    resize(z(width()), z(height()));
    image_->setGeometry((width() - z(image_->width())) / 2, image_->y(), z(image_->width()),
                        z(image_->height()));
    label_->setGeometry(0, z(label_->y()), z(label_->width()), z(label_->height()));
    QFont f = label_->font();
    f.setPointSizeF(f.pointSizeF() * zoom);
    label_->setFont(f);
}

void ContBase::setUnderlined(bool underlined) {
    QFont f = label_->font();
    // Leaves the font alone when nothing changes, sparing the label an update on repeated calls.
    if (f.underline() == underlined) return;
    f.setUnderline(underlined);
    label_->setFont(f);
}

bool ContBase::underlined() const { return label_->font().underline(); }

bool ContBase::eventFilter(QObject* watched, QEvent* event) {
    // A handled release stops here and does not travel on to the tile, which would signal it a
    // second time.
    if ((watched == image_ || watched == label_) && handleMouse(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

void ContBase::mouseReleaseEvent(QMouseEvent* event) {
    if (!handleMouse(this, event)) QWidget::mouseReleaseEvent(event);
}

void ContBase::mouseMoveEvent(QMouseEvent* event) {
    // Kept from the desktop, which takes a move over its empty space off every caption.
    handleMouse(this, event);
    event->accept();
}

// Returns true only for a left or right release that was signalled. Moves return false even after
// hovered, so normal handling goes on, and a disabled tile signals nothing.
bool ContBase::handleMouse(QObject* source, QEvent* event) {
    if (!isEnabled()) return false;
    if (event->type() == QEvent::MouseMove) {
        // Repeats with each move until the receiver underlines the caption.
        if (!underlined()) Q_EMIT hovered(this);
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
        Q_EMIT rightClicked(this);
        return true;
    }
    if (me->button() != Qt::LeftButton) return false;
    if (source == image_)
        Q_EMIT pictureClicked(this);
    else
        Q_EMIT clicked(this);
    return true;
}

}  // namespace zelvar::shell::desktop
