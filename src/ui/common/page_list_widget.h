// The page-list field `page_list`: a line edit for the pages (or data rows) an operation applies to.
//
// Releasing the key o, e, r or b replaces the whole text with "Odd", "Even", "Right,Left" or
// "Bottom,Top". pages(count) gives the membership text of page_list_text.h.
#pragma once

#include <QLineEdit>

namespace mergix {

class page_list : public QLineEdit {
    Q_OBJECT
public:
    explicit page_list(QWidget* parent = nullptr);

    // ",1,3,5," for "Odd" and 5 pages.
    QString pages(long long page_count) const;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace mergix
