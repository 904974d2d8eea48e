#pragma once
#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

// A panel docked at the left of a window that folds down to a narrow strip with one button and opens
// again to its full width (the main window's side panel holding the side menu and the call list).
class TSidePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 24;

    explicit TSidePanel(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);

    // Children go into this widget's vertical layout.
    QWidget* content() const { return content_; }
    QVBoxLayout* contentLayout() const;

    int expandedWidth() const { return expandedWidth_; }
    void setExpandedWidth(int width);

    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    void toggle() { setCollapsed(!collapsed_); }

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyState();

    QWidget* header_;
    QLabel* caption_;
    QToolButton* button_;
    QWidget* content_;
    int expandedWidth_ = 252;
    bool collapsed_ = false;
};
