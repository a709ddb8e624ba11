// The document windows follow the session: a window appears when a document opens and goes
// when it closes, whoever opened or closed it.
#include "app/MainUnit.h"

#include "app/WindowCommands.h"
#include "documents/ui/ChildWin.h"
#include "widgets/MdiArea.h"

#include <QMdiSubWindow>

namespace gf {

void TGlyphforgeMainForm::FollowDocuments() {
    documentWindows_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* opened = std::get_if<TDocumentOpened>(&event)) {
            auto* form = new TChildForm(*this, opened->DocumentID);
            QMdiSubWindow* window = mdiArea_->addSubWindow(form);
            PrepareDocumentWindow(*window);
            form->SetSubWindow(window);
            window->show();
        } else if (const auto* closed = std::get_if<TDocumentClosed>(&event)) {
            // A window that agreed to close asked for this itself and is going already.
            if (TChildForm* form = DocumentWindow(closed->DocumentID); form && !form->Closing())
                form->CloseAgreed();
        }
    });
}

TChildForm* TGlyphforgeMainForm::DocumentWindow(int documentID) const {
    for (TChildForm* form : Documents())
        if (form->DocumentID() == documentID)
            return form;
    return nullptr;
}

} // namespace gf
