// The progress bar `contsloupec` that long operations show inside their window: a frame
// `ramek` (a disabled read-only text box), the bar `sloupec` (a solid shape) and the text
// `LblSloupec` ("Popis" until the owner sets it). It stays hidden until the first `delka`,
// which places it centred in its window (vertically at `p_top` when one was asked for); every
// `delka` sets the bar's width. The window names it `ContSloupec`, asks for two thirds of its
// height as the top, and deletes it when the operation ends.
#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

namespace zelvar::knih {

class Shp;
class Txtbox;

class Contsloupec : public QWidget {
    Q_OBJECT

public:
    explicit Contsloupec(QWidget* window, std::optional<int> top = std::nullopt);

    // Creation with the requested top position.
    void Init(std::optional<int> top);
    // Shows `percent` of the frame.
    void delka(double percent);

    Txtbox* ramek;
    Shp* sloupec;
    QLabel* LblSloupec;
    std::optional<int> p_top;
};

}  // namespace zelvar::knih
