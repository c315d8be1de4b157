// The printer-setup dialog: the printer (one of the system's print queues, or a PDF file), then the
// paper size and the orientation. OK makes the choice the printer's own; later jobs and the print
// dialog start from it.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

class TPrinterSetupDialog : public QDialog {
    Q_OBJECT

public:
    TPrinterSetupDialog(QPrinter& printer, QWidget* parent);

    // The printers offered: the system's print queues, then the PDF file (an empty name).
    QComboBox* PrinterBox() const { return printers_; }
    QLineEdit* FileEdit() const { return file_; }
    QPushButton* BrowseButton() const { return browse_; }
    QComboBox* PaperBox() const { return papers_; }
    QRadioButton* PortraitButton() const { return portrait_; }
    QRadioButton* LandscapeButton() const { return landscape_; }

    void accept() override;

private:
    bool ToFile() const;
    // Fills the paper sizes the chosen printer offers, keeping the wanted one where it is among them.
    void FillPapers(const QPageSize& wanted);
    void UpdateState();
    void BrowseFile();

    QPrinter& printer_;
    QComboBox* printers_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* papers_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
