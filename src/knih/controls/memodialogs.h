// The two memo dialogs.
// `zoommemo` (caption "Text " until the caller gives one): the edit box `Edtbox1`, in which
// Tab inserts a tab, edits the caller's memo field or variable named by the first argument;
// OK (`CmdZpet`), Esc and the close box all leave the typed text in it without saving the
// table — the caller's own save stores it.
// `ssmemo` (caption "Text - poznámka" unless a title is given): shows the named memo read-only
// with one button (caption "Zpět" unless given) that closes it; a GDPR notice opens 450 by 450
// with a maximise button.
#pragma once

#include <memory>

#include "knih/controls/editdialog.h"
#include "knih/controls/memosource.h"
#include "knih/ui/fapp.h"

class QPushButton;

namespace zelvar::knih {

class Edtbox;

class Zoommemo : public EditDialog {
    Q_OBJECT

public:
    explicit Zoommemo(QWidget* parent = nullptr);
    ~Zoommemo() override;
    Edtbox* edtbox1() const { return edit_; }

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;

private:
    Edtbox* edit_;
    std::unique_ptr<MemoSource> source_;
};

class Ssmemo : public FApp {
    Q_OBJECT

public:
    explicit Ssmemo(QWidget* parent = nullptr);
    Edtbox* edtbox1() const { return edit_; }
    QPushButton* button() const { return button_; }

protected:
    bool init(const WindowRequest& request) override;

private:
    Edtbox* edit_;
    QPushButton* button_;
};

}  // namespace zelvar::knih
