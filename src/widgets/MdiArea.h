#pragma once
// The document area of the main window: paints its background with its brush (the workspace
// colour) and never shows scroll bars of its own; document windows moved partly out of sight
// stay where they are until the user or Fit brings them back.
#include <QMdiArea>

namespace gf {

class TMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TMdiArea(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace gf
