/*
 * Implements the skinned controls the main form creates: image, link and action buttons, a news
 * browser, a progress bar, labels, images, a server tree and combo boxes. Each control takes its
 * look in ApplySkin from one skin entry, and SkinPicture looks pictures up by file name in the
 * decoded files. Actions go to the application object when Application() returns one. A button
 * running an operation through WhileDisabled stays disabled until it ends, and enable requests
 * made meanwhile are held until then.
 */
#include "launcher/ui/SkinControls.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWindow>

#include "launcher/log/Log.h"
#include "launcher/ui/NewsPage.h"

namespace torvane {
namespace {

// A news download that moves no data for 15 s is aborted, and so is a page over 4 MiB; either case
// shows the unavailable notice.
constexpr int kNewsTimeoutMs = 15000;
constexpr qint64 kNewsPageLimit = 4 * 1024 * 1024;

QColor ToQColor(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// Recolours each row's text with the tree's nodeColour result. Setting HighlightedText too keeps
// that colour when the row is selected.
class NodeColourDelegate : public QStyledItemDelegate {
public:
    explicit NodeColourDelegate(TuTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!tree_->nodeColour) return;
        if (auto colour = tree_->nodeColour(tree_->itemFromIndex(index))) {
            option->palette.setColor(QPalette::Text, *colour);
            option->palette.setColor(QPalette::HighlightedText, *colour);
        }
    }

private:
    TuTreeView* tree_;
};

void ApplyColours(QWidget* control, const TSkinEntry& entry) {
    QPalette palette = control->palette();
    if (auto colour = entry.Color("Color")) {
        const QColor base = ToQColor(*colour);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, base);
        palette.setColor(QPalette::Button, base);
        // The selected row keeps its text colour (green, red, yellow or the skin's) on a
        // shade of the skin's own colour, never on the system's blue.
        const QColor selected = base.lightness() < 128 ? base.lighter(160) : base.darker(130);
        // For example, a base of (40,40,40) is dark and gives (64,64,64), and white gives
        // (196,196,196).
        palette.setColor(QPalette::Highlight, selected);
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

}  // namespace

QPixmap SkinPicture(const TSkinEntry& entry, const char* key, const TSkinFiles& files) {
    QPixmap picture;
    std::optional<std::string> name = entry.Text(key);
    // A missing key, a missing file or bytes Qt cannot decode all give a null pixmap.
    if (!name) return picture;
    auto file = files.find(*name);
    if (file != files.end()) {
        picture.loadFromData(file->second.data(), static_cast<uint>(file->second.size()));
    }
    return picture;
}

void DragOwningWindow(QWidget* control) {
    // The move is started on the control's top-level window; while it has no native window,
    // nothing happens.
    QWindow* window = control->window()->windowHandle();
    if (window != nullptr) window->startSystemMove();
}

TuImageButton::TuImageButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TuImageButton::ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) {
    picture_ = SkinPicture(entry, "Picture", files);
    hot_ = SkinPicture(entry, "PictureHot", files);
    down_ = SkinPicture(entry, "PictureDown", files);
    disabled_ = SkinPicture(entry, "PictureDisabled", files);
}

QSize TuImageButton::sizeHint() const {
    return picture_.isNull() ? QSize(80, 24) : picture_.size();
}

void TuImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pictures are chosen in this order: disabled, pressed, hovered, normal, each only when its
    // own picture exists. A disabled button without its own picture shows the normal one under a
    // dark translucent layer.
    const QPixmap* shown = &picture_;
    if (!isEnabled() && !disabled_.isNull()) {
        shown = &disabled_;
    } else if (isDown() && !down_.isNull()) {
        shown = &down_;
    } else if (hovered_ && !hot_.isNull()) {
        shown = &hot_;
    }
    if (!shown->isNull()) painter.drawPixmap(rect(), *shown);
    if (!isEnabled() && disabled_.isNull()) painter.fillRect(rect(), QColor(0, 0, 0, 110));
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void TuImageButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TuImageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// During WhileDisabled the request is only remembered, so an operation that disables the button
// keeps it disabled when the operation ends.
void TuImageButton::SetEnabledState(bool enabled) {
    if (inOperation_) {
        enabledAfterOperation_ = enabled;
    } else {
        setEnabled(enabled);
    }
}

void TuImageButton::WhileDisabled(const std::function<void()>& operation) {
    inOperation_ = true;
    // The button comes back enabled unless SetEnabledState(false) is called while the operation
    // runs, for example by EnableAccountButtons(false).
    enabledAfterOperation_ = true;
    setEnabled(false);
    try {
        operation();
    } catch (const std::exception& error) {
        // An exception must not cross the event loop; the button comes back either way.
        TLogger::AddLog(error.what(), llError);
    }
    inOperation_ = false;
    setEnabled(enabledAfterOperation_);
}

TuURLButton::TuURLButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        WhileDisabled([this] {
            if (Application() != nullptr) Application()->OpenURL(URL);
        });
    });
}

void TuURLButton::ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) {
    TuImageButton::ApplySkin(entry, files);
    URL = entry.Text("URL").value_or("");
    std::optional<std::string> kind = entry.Text("URLKind");
    const char* kinds[] = {"ukCustom", "ukHomePage", "ukPayPage", "ukContactPage"};
    // Names map to URLKind by position; an absent or unknown name leaves URLKind unchanged.
    for (int i = 0; kind && i < 4; ++i) {
        if (*kind == kinds[i]) URLKind = static_cast<TuURLKind>(i);
    }
}

TuStartBtton::TuStartBtton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        WhileDisabled([] {
            if (Application() != nullptr) Application()->StartGame();
        });
    });
}

TuOperationButton::TuOperationButton(void (IuApplication::*operation)(), QWidget* parent)
    : TuImageButton(parent) {
    // The operation is a member function of IuApplication, called on the current application
    // object when there is one.
    connect(this, &QAbstractButton::clicked, this, [operation] {
        if (Application() != nullptr) (Application()->*operation)();
    });
}

TuMinimizeButton::TuMinimizeButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
}

TuCloseButton::TuCloseButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        // With no application object, the button just closes its window.
        if (Application() != nullptr) {
            Application()->CloseLauncher();
        } else {
            window()->close();
        }
    });
}

TuWebBrowser::TuWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    // Links are not followed inside the view; each clicked link is handed to the application's
    // OpenURL.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (Application() != nullptr) Application()->OpenURL(url.toString().toStdString());
    });
}

void TuWebBrowser::ApplySkin(const TSkinEntry& entry, const TSkinFiles&) {
    ApplyColours(this, entry);
}

void TuWebBrowser::Navigate(const std::string& url) {
    QUrl address(QString::fromStdString(url));
    // Only http and https addresses are fetched; anything else leaves the view as it is.
    if (address.scheme() != "http" && address.scheme() != "https") return;
    // Each call gets its own network manager, parented to the browser and deleted with its reply
    // once that reply finishes.
    auto* network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(kNewsTimeoutMs);
    QNetworkReply* reply = network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting ends the reply with an error, so the finished handler shows the unavailable
        // notice.
        if (received > kNewsPageLimit) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, network] {
        if (reply->error() == QNetworkReply::NoError) {
            setHtml(DecodePage(reply->readAll(), reply->rawHeader("Content-Type")));
        } else {
            TLogger::AddLog("news page: " + reply->errorString().toStdString(), llWarning);
            setPlainText(QString::fromUtf8(kNewsUnavailable));
        }
        reply->deleteLater();
        network->deleteLater();
    });
}

TuProgressBar::TuProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 0);
}

void TuProgressBar::ApplySkin(const TSkinEntry& entry, const TSkinFiles&) {
    QPalette palette = this->palette();
    if (auto colour = entry.Color("BackgroundColor"))
        palette.setColor(QPalette::Base, ToQColor(*colour));
    if (auto colour = entry.Color("BarColor"))
        palette.setColor(QPalette::Highlight, ToQColor(*colour));
    setPalette(palette);
}

void TuProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height rounds both ends fully.
    qreal radius = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(rect(), radius, radius);
    int span = maximum() - minimum();
    // An empty or inverted range, or a value at the minimum, leaves only the track. For example, a
    // range of 0 to 100, value 25 and width 200 fills 50 pixels.
    if (span <= 0 || value() <= minimum()) return;
    QRectF done = rect();
    done.setWidth(done.width() * (value() - minimum()) / span);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(done, radius, radius);
}

TuLable::TuLable(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWordWrap(true);
}

void TuLable::mousePressEvent(QMouseEvent*) {
    DragOwningWindow(this);
}

void TuInfLable::ShowMessage(TMessageType type, const QString& text) {
    static const QColor kColours[] = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(255, 255, 0)};
    QPalette palette = this->palette();
    // The message type's ordinal indexes the colours: 0 is green, 1 red, 2 yellow.
    palette.setColor(QPalette::WindowText, kColours[type]);
    setPalette(palette);
    setText(text);
}

TuImage::TuImage(QWidget* parent) : QLabel(parent) {}

void TuImage::ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) {
    picture_ = SkinPicture(entry, "Picture", files);
    std::optional<std::string> name = entry.Text("Picture");
    // A name ending in lower-case ".gif" that is present in the files plays as an animation; any
    // other picture is shown scaled to the label.
    if (name && name->size() > 4 && name->substr(name->size() - 4) == ".gif" &&
        files.count(*name)) {
        const auto& bytes = files.at(*name);
        // The movie reads a heap copy of the bytes through a QBuffer the movie owns, and the copy
        // is deleted when the movie is destroyed.
        auto* buffer = new QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size()));
        auto* movie = new QMovie(this);
        auto* device = new QBuffer(buffer, movie);
        connect(movie, &QObject::destroyed, [buffer] { delete buffer; });
        movie->setDevice(device);
        setMovie(movie);
        movie->start();
        return;
    }
    setPixmap(picture_);
    setScaledContents(true);
}

void TuImage::mousePressEvent(QMouseEvent*) {
    DragOwningWindow(this);
}

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    // The delegate asks nodeColour for each row, so row colours follow whatever function
    // WireControls installed.
    setItemDelegate(new NodeColourDelegate(this));
}

void TuTreeView::ApplySkin(const TSkinEntry& entry, const TSkinFiles&) {
    ApplyColours(this, entry);
}

void TuTreeView::mousePressEvent(QMouseEvent* event) {
    // While canChange returns false, presses and keys are swallowed, so neither the current item
    // nor the selection can change.
    if (canChange && !canChange()) return;
    QTreeWidget::mousePressEvent(event);
}

void TuTreeView::keyPressEvent(QKeyEvent* event) {
    if (canChange && !canChange()) return;
    QTreeWidget::keyPressEvent(event);
}

TuServerCombobox::TuServerCombobox(QWidget* parent) : QComboBox(parent) {}

void TuServerCombobox::ApplySkin(const TSkinEntry& entry, const TSkinFiles&) {
    ApplyColours(this, entry);
    // The drop-down list is a window of its own, which takes no colours from the box.
    view()->setPalette(palette());
    view()->window()->setPalette(palette());
}

TuWindowCheckBox::TuWindowCheckBox(QWidget* parent) : QCheckBox(parent) {
    setChecked(true);
}

}  // namespace torvane
