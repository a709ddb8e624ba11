#pragma once
// The version dialog.
#include <QDialog>

namespace gf {

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner);
};

} // namespace gf
