#include "platform/vcl/qt/printersetup.h"

#include "platform/vcl/qt/filedialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sizes a PDF file is offered in: the usual office and photograph papers.
const QPageSize::PageSizeId fileSizes[] = {
    QPageSize::A3,    QPageSize::A4,     QPageSize::A5,    QPageSize::A6,       QPageSize::JisB4,
    QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal, QPageSize::Postcard,
};

} // namespace

TPrinterSetupDialog::TPrinterSetupDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer)
{
    setWindowTitle(QStringLiteral(u"プリンターの設定"));

    printers_ = new QComboBox;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers_->addItem(name, name);
    printers_->addItem(QStringLiteral(u"PDF ファイル"), QString());
    file_ = new QLineEdit;
    file_->setMinimumWidth(320);
    browse_ = new QPushButton(QStringLiteral(u"参照(&B)..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse_);
    auto* printerBox = new QGroupBox(QStringLiteral(u"プリンター"));
    auto* printerForm = new QFormLayout(printerBox);
    printerForm->addRow(QStringLiteral(u"プリンター名(&N):"), printers_);
    auto* fileLabel = new QLabel(QStringLiteral(u"出力ファイル(&F):"));
    fileLabel->setBuddy(file_);
    printerForm->addRow(fileLabel, fileRow);

    papers_ = new QComboBox;
    auto* paperBox = new QGroupBox(QStringLiteral(u"用紙"));
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral(u"サイズ(&Z):"), papers_);

    portrait_ = new QRadioButton(QStringLiteral(u"縦(&O)"));
    landscape_ = new QRadioButton(QStringLiteral(u"横(&A)"));
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(portrait_);
    orientation->addButton(landscape_);
    auto* orientationBox = new QGroupBox(QStringLiteral(u"印刷の向き"));
    auto* orientationRow = new QVBoxLayout(orientationBox);
    orientationRow->addWidget(portrait_);
    orientationRow->addWidget(landscape_);

    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(paperBox, 1);
    pageRow->addWidget(orientationBox);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(pageRow);
    layout->addWidget(buttons_);

    // The printer's current choice.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const int current = toFile ? printers_->count() - 1 : printers_->findData(printer.printerName());
    printers_->setCurrentIndex(current >= 0 ? current : printers_->count() - 1);
    // A file is proposed in the home folder until one is chosen.
    file_->setText(!printer.outputFileName().isEmpty() ? printer.outputFileName()
                                                       : QDir::home().filePath(QStringLiteral("glimmerpress.pdf")));
    const QPageLayout page = printer.pageLayout();
    FillPapers(page.pageSize());
    (page.orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
    UpdateState();

    connect(printers_, &QComboBox::currentIndexChanged, this, [this] {
        FillPapers(papers_->currentData().value<QPageSize>());
        UpdateState();
    });
    connect(file_, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    connect(browse_, &QPushButton::clicked, this, [this] { BrowseFile(); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TPrinterSetupDialog::ToFile() const
{
    return printers_->currentData().toString().isEmpty();
}

void TPrinterSetupDialog::FillPapers(const QPageSize& wanted)
{
    QList<QPageSize> sizes;
    if (ToFile()) {
        for (QPageSize::PageSizeId id : fileSizes)
            sizes.append(QPageSize(id));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printers_->currentData().toString());
        sizes = info.supportedPageSizes();
        if (sizes.isEmpty())
            sizes.append(info.defaultPageSize());
    }
    // A size of the printer's own that the list lacks is kept as a choice of its own.
    if (wanted.isValid() && std::none_of(sizes.begin(), sizes.end(),
                                         [&](const QPageSize& s) { return s.isEquivalentTo(wanted); }))
        sizes.prepend(wanted);
    papers_->clear();
    int chosen = -1;
    for (const QPageSize& size : sizes) {
        if (!size.isValid())
            continue;
        if (chosen < 0 && wanted.isValid() && size.isEquivalentTo(wanted))
            chosen = papers_->count();
        papers_->addItem(size.name(), QVariant::fromValue(size));
    }
    const int a4 = papers_->findText(QPageSize(QPageSize::A4).name());
    papers_->setCurrentIndex(chosen >= 0 ? chosen : std::max(a4, 0));
}

void TPrinterSetupDialog::UpdateState()
{
    const bool toFile = ToFile();
    file_->setEnabled(toFile);
    browse_->setEnabled(toFile);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(papers_->count() > 0 &&
                                                       (!toFile || !file_->text().trimmed().isEmpty()));
}

void TPrinterSetupDialog::BrowseFile()
{
    // Starts in the current file's folder with the file selected.
    QFileDialog dialog(this, QStringLiteral(u"出力ファイル"), file_->text(), QStringLiteral("PDF (*.pdf)"));
    Vcl::PrepareQtFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        file_->setText(dialog.selectedFiles().constFirst());
}

void TPrinterSetupDialog::accept()
{
    if (!buttons_->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    if (ToFile()) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_->text().trimmed());
    } else {
        printer_.setOutputFileName(QString());
        printer_.setPrinterName(printers_->currentData().toString());
    }
    printer_.setPageSize(papers_->currentData().value<QPageSize>());
    printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QDialog::accept();
}
