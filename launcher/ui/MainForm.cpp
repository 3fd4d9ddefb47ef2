/*
 * Builds the frameless main window from decoded skin files and binds the controller's handlers to
 * the controls the skin creates. LoadFromSkinData decodes the data and hands over to
 * LoadFromSkinFiles, which sizes the form, creates each control, wires the handlers and only then
 * cuts the window to its pictures. WireControls marks the images the form paints itself, and
 * ShapeToPictures and paintEvent draw only marked images, so wiring must come before shaping. Each
 * pass looks the controls up again as direct children of the form by their dynamic type.
 */
#include "launcher/ui/MainForm.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <typeinfo>

#include "launcher/ui/SkinControls.h"
#include "launcher/ui/SkinFactory.h"
#include "launcher/ui/skin/SkinData.h"

namespace torvane {
namespace {

// Size of the form before a skin applies, and ApplyForm's fallback when Width or Height is absent.
constexpr int kDesignWidth = 867;
constexpr int kDesignHeight = 461;

template <typename T>
QList<T*> Controls(QWidget* form) {
    // Only direct children are searched, so a control nested inside another widget is not found;
    // dynamic_cast also matches classes derived from T.
    QList<T*> found;
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* control = dynamic_cast<T*>(child)) found.push_back(control);
    }
    return found;
}

void CentreOnScreen(QWidget* form) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect area = screen->availableGeometry();
    // The form's centre goes to the available area's centre. For example, an 867 by 461 form on a
    // 1920 by 1040 area at (0,0) has centre (959,519) and moves to (526,289).
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

}  // namespace

TuForm::TuForm(QWidget* parent) : QWidget(parent) {}

void TuForm::mousePressEvent(QMouseEvent*) {
    DragOwningWindow(this);
}

TMainForm::TMainForm(bool trueColour, bool translucentWindows, QWidget* parent)
    : TuForm(parent),
      trueColour_(trueColour),
      translucentWindows_(trueColour && translucentWindows) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle("MainForm");
    resize(kDesignWidth, kDesignHeight);
    background_ = palette().color(QPalette::Button);
    if (translucentWindows_) setAttribute(Qt::WA_TranslucentBackground);
}

std::string TMainForm::LoadFromSkinData(std::span<const std::uint8_t> data,
                                        const TMainFormBindings& bindings) {
    TSkinFiles files;
    std::string problem;
    try {
        files = DecodeSkinData(data);
    } catch (const std::exception& error) {
        problem = error.what();
        skinProblems.push_back(problem);
    }
    LoadFromSkinFiles(files, bindings);
    return problem;
}

void TMainForm::LoadFromSkinFiles(const TSkinFiles& files, const TMainFormBindings& bindings) {
    // Repaints stay off until every control is built and wired. The form is centred at its current
    // size first, then again after ApplyForm may have resized it.
    setUpdatesEnabled(false);
    CentreOnScreen(this);
    auto description = files.find(std::string(kSkinDescriptionName));
    if (description != files.end()) {
        TSkinDescription parsed =
            ParseSkinDescription({reinterpret_cast<const char*>(description->second.data()),
                                  description->second.size()});
        skinProblems.insert(skinProblems.end(), parsed.problems.begin(), parsed.problems.end());
        ApplyForm(parsed.form);
        BuildControls(parsed, files);
        CentreOnScreen(this);
    } else if (!files.empty()) {
        skinProblems.push_back("skin has no description");
    }
    WireControls(bindings);
    ShapeToPictures();
    setUpdatesEnabled(true);
    SkinLoaded = true;
    show();
}

void TMainForm::ApplyForm(const TSkinEntry& form) {
    int width = form.Integer("Width").value_or(kDesignWidth);
    int height = form.Integer("Height").value_or(kDesignHeight);
    // A size outside 1 to 8192 is ignored and the current size is kept.
    if (width > 0 && height > 0 && width <= 8192 && height <= 8192) resize(width, height);
    if (auto caption = form.Text("Caption")) setWindowTitle(QString::fromStdString(*caption));
    // Only the presence of TransparentColor matters, not its value.
    seeThrough_ = form.Text("TransparentColor").has_value();
    if (auto colour = form.Color("Color")) background_ = QColor::fromRgba(*colour);
    if (form.Boolean("AlphaBlend").value_or(false)) {
        // AlphaBlendValue 0 to 255 maps to opacity, so 128 gives about 0.5; without the value the
        // form stays opaque.
        setWindowOpacity(form.Integer("AlphaBlendValue").value_or(255) / 255.0);
    }
    setFont(SkinFont(form, font()));
}

void TMainForm::BuildControls(const TSkinDescription& description, const TSkinFiles& files) {
    for (const TSkinEntry& entry : description.controls) {
        std::string className = entry.Text("Class").value_or("");
        // The form becomes the control's parent, so Controls<T> finds it later; an unknown class
        // is logged and skipped.
        QWidget* control = CreateSkinControl(className, this);
        if (control == nullptr) {
            skinProblems.push_back("control " + entry.name + " has unknown class '" + className +
                                   "'");
            continue;
        }
        ApplySkinEntry(control, entry, files);
    }
}

bool TMainForm::PaintsTranslucent() const {
    return translucentWindows_ && seeThrough_;
}

// Without a compositing manager the window system shows a see-through pixel of an ARGB
// window as black; the shape keeps those pixels out of the window altogether.
void TMainForm::ShapeToPictures() {
    if (!PaintsTranslucent()) return;
    // The marked images are composed into one ARGB picture at their form positions. The alpha of
    // that picture becomes the window mask, and pixels under the threshold fall outside the
    // window.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    bool painted = false;
    for (TuImage* image : Controls<TuImage>(this)) {
        if (!image->paintedByForm || image->Picture().isNull()) continue;
        painter.drawPixmap(image->pos(), image->Picture());
        painted = true;
    }
    painter.end();
    if (!painted) return;
    setMask(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void TMainForm::WireControls(const TMainFormBindings& b) {
    for (TuURLButton* button : Controls<TuURLButton>(this)) {
        if (button->URL.empty()) button->setEnabled(false);
    }
    EnableAccountButtons(false);
    for (TuProgressBar* bar : Controls<TuProgressBar>(this)) {
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    for (TuInfLable* label : Controls<TuInfLable>(this)) label->clear();
    for (TuTreeView* tree : Controls<TuTreeView>(this)) {
        tree->clear();
        // Clicks and keys on the tree are refused while checkVer returns true; with no checkVer
        // bound they are always allowed.
        tree->canChange = [check = b.checkVer] { return !check || !check(); };
        if (b.treeChangeNode)
            connect(tree, &QTreeWidget::currentItemChanged, tree,
                    [f = b.treeChangeNode](QTreeWidgetItem* item) { f(item); });
        if (b.treeMouseDown)
            connect(tree, &QTreeWidget::itemPressed, tree,
                    [f = b.treeMouseDown](QTreeWidgetItem* item) { f(item); });
        if (b.rememberTree) b.rememberTree(tree);
        // Top-level nodes are yellow, and child nodes are green or red by serverActive. Without
        // serverActive, child nodes keep the palette colour.
        tree->nodeColour = [active =
                                b.serverActive](QTreeWidgetItem* item) -> std::optional<QColor> {
            if (item == nullptr) return std::nullopt;
            if (item->parent() == nullptr) return QColor(Qt::yellow);
            if (!active) return std::nullopt;
            return active(item) ? QColor(Qt::green) : QColor(Qt::red);
        };
    }
    for (TuServerCombobox* box : Controls<TuServerCombobox>(this)) {
        // Boxes that are also TuFplCombobox are left to WireSettingsBoxes and keep their items.
        if (dynamic_cast<TuFplCombobox*>(box) != nullptr) continue;
        box->clear();
        if (b.serverComboboxChange)
            connect(box, &QComboBox::activated, box, b.serverComboboxChange);
    }
    if (trueColour_ && seeThrough_) WireSettingsBoxes(b);
    if (!PaintsTranslucent()) return;
    // In translucent mode each visible image is hidden and painted by the form instead. Images the
    // skin left hidden stay out of both the painting and the mask.
    for (TuImage* image : Controls<TuImage>(this)) {
        if (!image->isVisibleTo(this)) continue;
        image->hide();
        image->paintedByForm = true;
    }
}

void TMainForm::WireSettingsBoxes(const TMainFormBindings& b) {
    for (TuFplCombobox* box : Controls<TuFplCombobox>(this)) {
        if (b.fplOnChange) connect(box, &QComboBox::currentIndexChanged, box, b.fplOnChange);
    }
    for (TuWindowCheckBox* box : Controls<TuWindowCheckBox>(this)) {
        if (b.winCheckboxOnClick) connect(box, &QCheckBox::clicked, box, b.winCheckboxOnClick);
    }
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!PaintsTranslucent()) {
        painter.fillRect(rect(), background_);
        return;
    }
    // Source mode replaces the old pixels with full transparency; a transparent fill in SourceOver
    // would leave them unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (TuImage* image : Controls<TuImage>(this)) {
        if (image->paintedByForm && !image->Picture().isNull()) {
            painter.drawPixmap(image->pos(), image->Picture());
        }
    }
}

void TMainForm::Print(TMessageType type, const std::string& text) {
    for (TuInfLable* label : Controls<TuInfLable>(this)) {
        label->ShowMessage(type, QString::fromStdString(text));
    }
}

void TMainForm::EnableAccountButtons(bool enabled) {
    for (TuImageButton* button : Controls<TuImageButton>(this)) {
        // typeid compares the exact dynamic type, so a class derived from one of these four
        // buttons is not matched.
        const std::type_info& type = typeid(*button);
        if (type == typeid(TuStartBtton) || type == typeid(TuGetBackPassButton) ||
            type == typeid(TuRegisterButton) || type == typeid(TuChangePassButton)) {
            button->SetEnabledState(enabled);
        }
    }
}

}  // namespace torvane
