// The modal messages of the upgrade's outcome, behind one seam so that tests never block on a box.
#pragma once

#include <QString>

namespace vlupgrade {

class OutcomeMessages {
public:
    virtual ~OutcomeMessages() = default;
    virtual void showInformation(const QString& title, const QString& text) = 0;
    virtual void showCritical(const QString& title, const QString& text) = 0;
};

// Modal message boxes without a parent, with the Ok button.
class MessageBoxOutcomeMessages : public OutcomeMessages {
public:
    void showInformation(const QString& title, const QString& text) override;
    void showCritical(const QString& title, const QString& text) override;
};

} // namespace vlupgrade
