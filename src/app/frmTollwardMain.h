#pragma once
// TfmTollwardMain: the main window with its Sign-in and Setup pages. Its work is
// split by concern: frmTollwardMain.cpp builds the window and tracks the keyboard,
// frmTollwardMainSetup.cpp builds the Setup page and holds its handlers,
// frmTollwardMainSettings.cpp reads and writes the settings file, and
// frmTollwardMainStartup.cpp holds the folders, backups, start-up and close.
#include "app/TollwardServices.h"
#include "gate/SharedGates.h"
#include "gate/dmTollward.h"
#include "signin/SignInScreen.h"
#include "signin/SignInState.h"
#include "util/MiscSettings.h"
#include "widgets/TClickLabel.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <QSet>
#include <memory>
#include <optional>

class GateFileLock;
class IniFile;
struct EditorServices;
class TdmGate;
class TdmMRVA;
class TdmMRVNZ;
class TDataSetModel;
class SharedGatesWatch;
struct RegistryProgress;
class QAction;
class QButtonGroup;
class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;
class QTreeWidget;

class TfmTollwardMain : public QMainWindow {
    Q_OBJECT

public:
    // The registry grid's fields in their order (its model colours the titles by them).
    static QStringList RegistryGridFieldNames();
    // executablePath stands for the running program: its folder is the program folder.
    // arguments are the command-line arguments after the program name.
    TfmTollwardMain(const TollwardServices &services, const QString &executablePath, const QStringList &arguments,
                    QWidget *parent = nullptr);
    ~TfmTollwardMain() override;

    // Read only, for the tests: the booking lines as read, with the line of a walk-up while it
    // is entered; no control shows them.
    const QStringList &BookingLinesRead() const { return BookingLines; }
    // The booking rule sections of the settings file, as read with it; no control shows them.
    const BookingRules &Rules() const { return m_bookingRules; }

private:
    // The booking line list the window owns.
    QStringList BookingLines;

    // [MiscSettings] values read with the settings file (registry hosts, sites, CA file).
    MiscSettings Misc;

    // Kept for the registry fetch; FetchPwd is held unscrambled.
    QString FetchUser;
    QString FetchPwd;

    // Set by the registry fetch when it brought records: the registry is written at close.
    bool FetchedData = false;

    // Command-line switches, fixed at start-up.
    bool TEST = false;
    bool REGCOPY = false;
    bool FETCH = false;

    // The modifier keys at the last key event the window saw.
    bool ShiftDown = false;
    bool CtrlDown = false;

public:
    // Folders always end with a separator. Read only; public for the tests and benchmarks,
    // which find the files the window reads and writes by them.
    QString ProgramFolder() const;
    QString SettingsFileName() const;
    QString DataFolder() const;
    QString RegistryFileName() const;
    QString GateRecordsFileName() const;

private:
    QString ReportsFolder(); // created with its parents when missing
    QString EventDocumentName() const;
    // Copies the file into the Backups folder beside it under a name no other backup has.
    // When no backup can be made the user is told why, and what follows (consequence);
    // false then. No file to back up is no failure.
    bool BackupFile(const QString &fileName, const QString &consequence = QString());
    // The prefix letter chosen in cbxPrefix ("A" to "D").
    QString UniquePrefix() const;

public:
    bool Started() const { return m_started; }

private:
    // The already-signed-in panel's text.
    static QString AlreadySignedInText();

private: // the controls; tests find them by their object names
    // The pages, the two grids, the details list and the top bar's controls.
    QTabWidget *PageControl = nullptr;
    QWidget *SignIn = nullptr;
    QWidget *Setup = nullptr;
    QTableView *grBook = nullptr;
    QTableView *grReg = nullptr;
    QTreeWidget *lvDetails = nullptr;
    QLineEdit *Filter = nullptr;
    TClickLabel *lblFilter = nullptr;
    QCheckBox *cbHideSignIns = nullptr;
    QLabel *lblTollward = nullptr;
    QLineEdit *edTollward = nullptr;
    TClickLabel *lblGroupSum = nullptr;
    QPushButton *btnEventInfo = nullptr;
    QPushButton *btnHelp = nullptr;

private:                            // the layout's panels and the page's status lines; tests find them by name
    QLabel *stOpenTasks = nullptr;  // the membership tasks still open, in the work area
    QLabel *lblSaveNeeds = nullptr; // "Save needs: ..." beside a disabled Save
    QLabel *lblLastSaved = nullptr; // "Saved A006 - ...", until the next person
    QSplitter *splMain = nullptr;   // pnlTop over the lower panel
    QSplitter *splTop = nullptr;    // pnlBooking beside pnlRegistry
    QSplitter *splBottom = nullptr; // pnlDetails beside pnlSpecial
    QWidget *pnlTop = nullptr;
    QWidget *pnlBooking = nullptr;
    QWidget *pnlRegistry = nullptr;
    QWidget *pnlDetails = nullptr;
    QWidget *pnlSpecial = nullptr;

    QPushButton *btnCasualBooking = nullptr;
    QPushButton *btnEventMember = nullptr;
    QPushButton *btnIndemnity = nullptr;
    QPushButton *btnAffiliateMember = nullptr;
    QLabel *lblMundaneName = nullptr;
    QPushButton *btnViewFullDetails = nullptr;
    QFrame *pnlEFTPOSTransaction = nullptr;
    QLineEdit *ledTransactionNumber = nullptr;
    QPushButton *btnTransactionOK = nullptr;
    QGroupBox *rgIDMethod = nullptr;
    QButtonGroup *rgIDMethodItems = nullptr;
    QGroupBox *rgHowPaid = nullptr;
    QButtonGroup *rgHowPaidItems = nullptr;
    TClickLabel *Action[6] = {}; // Action1 to Action6
    QLineEdit *ledNumberplate = nullptr;
    QLineEdit *ledGateNotes = nullptr;
    QFrame *pnlOwedAmount = nullptr;
    QLineEdit *ledOwedAmount = nullptr;
    QPushButton *btnOwedOK = nullptr;
    QFrame *pnlAlreadySignedIn = nullptr;
    QLineEdit *ledEditCarReg = nullptr;
    QLineEdit *ledEditGateNotes = nullptr;
    QPushButton *btnUpdateGateRecord = nullptr;
    QPushButton *btnSaveSignin = nullptr;
    QPushButton *btnCancel = nullptr;
    TClickLabel *PrivacyURL = nullptr;
    QLabel *lblSignInCount = nullptr; // "Signed in: N of M bookings (K today), W walk-ups"

    QLineEdit *edEventName = nullptr;
    QLineEdit *edRawBookingsInfo = nullptr;
    QComboBox *cbxPrefix = nullptr;
    QCheckBox *cbCollectCarRegistrations = nullptr;
    QCheckBox *cbEFTPOSTransactionRequired = nullptr;
    QPushButton *btnEditGateRecords = nullptr;
    QPushButton *btnCombineGateRecords = nullptr;
    QPushButton *btnExpired = nullptr;
    QPushButton *btnGoLive = nullptr;
    QLabel *Status = nullptr;
    QPushButton *btnFetch = nullptr;
    QCheckBox *cbAustralia = nullptr;
    QLineEdit *ledAdultEventMembershipFee = nullptr;
    QLineEdit *ledChildEventMembershipFee = nullptr;
    QCheckBox *cbIDRequired = nullptr;
    QLabel *lblINIFileName = nullptr;
    QCheckBox *cbSaveTransformedSpreadsheet = nullptr;
    // The shared gates folder (SharedGatesFolder in [MiscSettings]; empty: this gate alone),
    // and under it what the folder's files say that needs a look.
    QLineEdit *edSharedGatesFolder = nullptr;
    QPushButton *btnSharedGatesBrowse = nullptr;
    QLabel *lblSharedGatesNotes = nullptr;
    // The Sign-in page's line on double sign-ins and a prefix used twice, with its Seen button.
    QWidget *pnlSharedGates = nullptr;
    QLabel *lblSharedGatesWarning = nullptr;
    QPushButton *btnSharedGatesSeen = nullptr;
    // On the already-signed-in panel while it shows another gate's record.
    QPushButton *btnSignInHereToo = nullptr;

private:
    // The mail and publishing settings: never shown, their values kept in the settings file.
    QLineEdit *FromName = nullptr;
    QLineEdit *FromAddress = nullptr;
    QLineEdit *MailServer = nullptr;
    QLineEdit *edMailUser = nullptr;
    QLineEdit *edMailPassword = nullptr;
    QLineEdit *edFTPHost = nullptr;
    QLineEdit *edFTPUser = nullptr;
    QLineEdit *edFTPPassword = nullptr;
    QCheckBox *cbPassive = nullptr;
    QPushButton *btnSendEmail = nullptr;
    QPushButton *btnPublish = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

private:
    QAction *acSave = nullptr;
    QAction *acCancel = nullptr;
    QAction *acEventMember = nullptr;
    QAction *acAffiliateMember = nullptr;
    QAction *acCasual = nullptr;
    QAction *acHelp = nullptr;
    QAction *acUpdateGateRecord = nullptr;

    QTimer *FetchBlinkTimer = nullptr; // 800 ms, makes btnFetch blink during a fetch
    // Shown below the pages while a fetch runs: its status text and the way to stop it.
    QStatusBar *sbFetch = nullptr;
    QLabel *stFetchStatus = nullptr;
    QPushButton *btnFetchCancel = nullptr;
    // Per country: how far its download (or the storing of its records) is, and in words.
    QProgressBar *pbFetchAU = nullptr;
    QProgressBar *pbFetchNZ = nullptr;
    QLabel *stFetchAU = nullptr;
    QLabel *stFetchNZ = nullptr;
    // The Sign-in page's line on the registry: "Registry: 3,012 AU, 1,988 NZ, fetched 2 days
    // ago", a warning when a country has no members or the registry is older than a week.
    QLabel *lblRegistryInfo = nullptr;

private:
    void RefreshRegistryInfo();

public:
    // The data modules, created in main before the window so that they outlive it: grBook
    // shows the gate module's bookings, grReg the Australian registry module's members.
    void SetGateModule(TdmGate *gate);
    void SetRegistryModules(TdmMRVNZ *nzRegistry, TdmMRVA *registry);

private:
    // The Sign-in page (frmTollwardMainSignIn.cpp): its handlers forward each event to
    // the sign-in rules over SignInScreen, then RenderSignIn shows the state.
    void grBookCellClick();
    // Counts the sign-ins again for lblSignInCount; whatever changes the gate records or
    // the bookings calls it (Save, an updated record, a booking import, the records editor).
    void RefreshSignInCount();

public:
    // Read only, for the tests and benchmarks: the sign-in state behind the page, as some of
    // it (no selection, the person's flags) shows on no control.
    const SignInState &SignInStateOnScreen() const { return m_signIn; }

private:
    GateIdentity SharedGateIdentity() const;

public:
    // Null until start-up has begun to watch the folder.
    SharedGatesWatch *SharedGates() const { return m_sharedGates; }

private:
    // Reached only by the window itself: its handlers, the steps they share and its modules.
    const TollwardServices &Services() const { return m_services; }
    // Reads the booking records CSV (or its .DAT copy) into BookingLines and the bookings table.
    bool LoadBookingFile(const QString &fileName);
    void SetStatusText(const QString &text);
    // The current booking row, as the sign-in state last left it.
    QStringList CurrentBookingRow;
    void btnExportClick();
    void FilterChange();
    // The event name made safe as part of a file name: separators and ".." replaced.
    QString EventFileNamePart() const;
    void RefreshTitle();
    bool SettingsLoaded() const { return m_settingsLoaded; }
    void LoadSettings();
    void SaveSettings();
    // Fills a fee box that does not hold an amount of zero or more with the country's default.
    void RepairFees();
    static bool IsValidAmount(const QString &text);
    // The grids' column titles, in column order, and their designed widths.
    static QStringList BookingGridFieldNames();
    QLineEdit *edClipboardCopy = nullptr;
    QLabel *stCasualBookingInfo = nullptr;
    TClickLabel *stMinor = nullptr;
    QPushButton *btnOwedCancel = nullptr;
    QPushButton *btnBrowse = nullptr;
    QAction *acIndemnity = nullptr;
    // The gate module (created in main before the window, so it outlives it); grBook shows
    // its bookings.
    TdmGate *dmGate = nullptr;
    void btnBrowseClick();
    void grBookTitleClick(int column);
    QString BookingCountTitle() const; // "   (N bookings)" or empty
    // The registry modules (created in main around the gate module, before the window);
    // grReg shows the Australian module's members.
    TdmMRVNZ *dmMRVNZ = nullptr;
    TdmMRVA *dmMRVA = nullptr;
    // The whole registry fetch; a New Zealand failure propagates. Returns the number of
    // Australian records it brought (0: none, or no fetch ran).
    int btnFetchClick();
    void btnFetchCancelClick(); // ends a running fetch, the registry put back
    void FetchBlinkTimerTimer();
    void ApplyRegistryFilter();
    bool FetchBlinking = true; // the Fetch button blinks until the first fetch starts
    // The registry grid (frmTollwardMainRegistry.cpp): title-click sorting, the contact copy
    // of REGCOPY and the export of the visible members.
    void grRegTitleClick(int column);
    void grRegDblClick();
    void ExportRegistry(const QString &fileName);
    // The steward's last steps (frmTollwardMainGoLive.cpp) and the expired-membership
    // report (frmTollwardMainExpired.cpp).
    void btnGoLiveClick();
    void btnExpiredClick();
    // The records editor (frmTollwardMainEdit.cpp), after a backup of the gate records;
    // and the records of several gate computers combined, shown read only.
    void btnEditGateRecordsClick();
    void btnCombineGateRecordsClick();
    // Handlers, named after their control and event.
    void acHelpExecute();
    void btnEventInfoClick();
    void PrivacyURLClick();
    void PageControlChange(int index);
    void cbAustraliaClick();
    void cbIDRequiredClick();
    void cbCollectCarRegistrationsClick();
    void cbxPrefixChange();
    void edEventNameChange();
    void edEventNameEnter();
    void edEventNameClick();
    void edTollwardChange();
    // Refilters both grids for the filter box's text; an empty one ends the sign-in.
    void ChangeFilters();
    // After the unsaved-data question: empties the filter box and runs ChangeFilters.
    // False when the question was answered No (nothing changes).
    bool ClearFilter();
    void cbHideSignInsClick();
    // The bookings table's current row is the person on screen, made afresh (with KeepTyped::Yes
    // the notes and car reg typed for the same booking stay).
    void BookingSelectedRefresh(KeepTyped keepTyped = KeepTyped::No);
    void rgIDMethodClick(int item);
    void rgHowPaidClick(int item);
    void ReminderClick(int reminder); // -1: stMinor, else Action1 to Action6
    void grRegCellClick();
    void btnViewFullDetailsClick();
    void lblGroupSumClick();
    void btnOwedOKClick();
    void btnOwedCancelClick();
    void btnTransactionOKClick();
    void SignedInEditChange();
    void acUpdateGateRecordExecute();
    void acEventMemberExecute();
    void acIndemnityExecute();
    void acSaveExecute();
    // The walk-up and affiliate dialogs (frmTollwardMainWalkUp.cpp).
    void acCasualExecute();
    void acAffiliateMemberExecute();
    void RenderSignIn();
    // The shared gates folder (frmTollwardMainSharedGates.cpp).
    QString SharedGatesFolder() const;
    // Another gate's record of the bookings table's current row (none when it is signed in here).
    const PeerRecord *PeerSignInOfCurrentBooking() const;
    std::vector<DoubleSignIn> SharedDoubleSignIns() const;
    void edSharedGatesFolderChange();
    void btnSharedGatesBrowseClick();
    void btnSharedGatesSeenClick();
    void btnSignInHereTooClick();
    void SharedGatesViewChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSignInPage();
    QWidget *buildTopBar();
    QWidget *buildWorkArea();
    QWidget *buildTransactionPanel();
    QWidget *buildOwedAmountPanel();
    void buildAlreadySignedInPanel();
    QWidget *buildBottomBar();
    void buildSetupPage();
    void buildHiddenMailControls(QWidget *page);
    void buildSharedGatesSetup(QWidget *panel, QGridLayout *grid, int row);
    QWidget *buildSharedGatesLine(QWidget *parent);
    void StartSharedGates();
    void ApplySharedGatesFolder();
    void ShowPeerSignIn();
    void NoteAlsoAt();
    // The gate notes box takes no more than the record keeps once "also at B014; " is put first.
    void fitGateNotesToAlsoAt();
    void ForgetPeerSignIn();
    std::vector<QStringList> OwnGateRecordValues() const;
    // This gate's records as values for the shared gates reading, copied once per change.
    std::shared_ptr<const std::vector<QStringList>> OwnRecordsForReading();
    // The bookings' names and Booking IDs for the shared gates reading, copied once per change.
    std::shared_ptr<const BookingsForClaims> BookingsForReading();
    void createActions();
    void applyCountryVisibility();
    void feeBoxLeft(QLineEdit *box);
    void wireSignInPage();
    bool signInEventFilter(QObject *watched, QEvent *event);
    bool AskUnsavedData();
    // For an event about to move the bookings grid's cursor: the unsaved-data question first.
    bool MayLeavePerson();
    void pullSignInEdits();
    SignInSettings signInSettings() const;
    void showDetails(const QList<SummaryRow> &rows);
    void layOverPaymentBox(QWidget *panel, int minimumWidth);
    void showSummary(KeepTyped keepTyped); // the summary part of the booking-selected refresh
    void showSummary(const SummaryResult &summary);

    void FormShow();
    void FormActivate();
    void RunStartupSequence();
    void FormCloseQuery();
    void FormClose();

    void readColumnWidths(const IniFile &ini, const QString &section, QTableView *grid, QList<int> &widths);
    void writeColumnWidths(IniFile &ini, const QString &section, const QList<int> &widths) const;
    bool hasSwitch(const QString &word) const;
    int TopPanelHeight() const;
    int RegistryGridWidth() const;
    int DetailsPanelWidth() const;
    void setTopPanelHeight(int height);
    void setRegistryGridWidth(int width);
    void setDetailsPanelWidth(int width);

    TollwardServices m_services;
    BookingRules m_bookingRules;
    QStringList m_casualPrices; // [CasualPrices]: the walk-up dialog's prices
    QString m_executablePath;
    QStringList m_arguments;
    QString m_plainTitle;
    QList<QWidget *> m_persisted; // in the window's component order
    QList<int> m_bookColumnWidths;
    QList<int> m_regColumnWidths;
    bool m_settingsLoaded = false;
    bool m_settingsUnreadable = false; // the file exists but could not be read: never written
    bool m_started = false;
    bool m_shown = false;
    bool m_closed = false;
    // This window is the one writer of its event's gate records file for as long as it runs.
    std::shared_ptr<GateFileLock> m_gateLock;
    bool TakeGateRecordsLock(const QString &gateRecordsFile); // false: told the user, closing
    bool m_setupVisited = false;
    bool m_rawBookingsEmptyOnEnter = false;
    bool m_checkingFee = false;
    EditorServices editorServices() const; // what the records editor needs of the window
    // At start-up: the registry modules' hosts from the settings, then the registry file read
    // on a worker while the gate records and the bookings load; FinishRegistryAtStartup loads
    // what it read into the registry table (waiting for it when it is not read yet).
    void OpenRegistryAtStartup(const QString &registryFile);
    void FinishRegistryAtStartup();
    struct RegistryReading;
    std::shared_ptr<RegistryReading> m_registryReading; // from OpenRegistryAtStartup to its finish
    void SaveRegistryAtClose();
    void setFetchCaptionColour(const QColor &colour);
    void buildFetchProgress();
    void showFetchProgress(const RegistryProgress &progress);
    void showFetchOutcome(bool complete);
    QString m_fetchRefusal;        // the last fetch's refused downloads, in words; empty: none
    QDateTime m_registryFetchedAt; // when the registry was last fetched; invalid: not known
    TDataSetModel *m_registryModel = nullptr;
    bool m_registryWired = false;
    bool m_fetching = false;
    bool m_fetchCancelRequested = false;
    bool m_closeAfterFetch = false; // a close request that came while a fetch ran
    bool m_regSorted = false;       // a title click (or the start-up sort) has ordered the registry
    TDataSetModel *m_bookingsModel = nullptr;
    bool m_bookingsWired = false;
    int m_bookSortColumn = -1;
    int m_bookSortState = -1; // -1 never clicked; else the last ToggleSortIndex result
    SignInState m_signIn;
    bool m_detailsShown = false;    // the details list shows a person
    bool m_signInConnected = false; // start-up has connected the refreshes and collapsed the payment box
    bool m_rowMovedByPress = false; // the booking-selected refresh ran for the press of this click
    SharedGatesWatch *m_sharedGates = nullptr;
    std::shared_ptr<const std::vector<QStringList>> m_ownRecordsCopy;
    quint64 m_ownRecordsGeneration = 0;
    std::shared_ptr<const BookingsForClaims> m_bookingsForClaims;
    std::optional<PeerRecord> m_peerOnScreen; // the other gate's record the panel shows
    QString m_alsoAtGateId;                   // staff chose to sign this booking in here too: its record notes this
    int m_alsoAtCounter = -1;                 // of that booking
    QSet<QString> m_seenDoubleSignIns;
    QString m_sharedFingerprint; // of the reading last shown
    QDateTime m_sharedCountAt;   // when the count line was last made for a reading
    QStringList m_unseenDoubleSignIns;

    // Building the pages
    QWidget *buildEventSettings();
    void buildSetupButtons(QWidget *event, QGridLayout *grid, int row);
    void buildFetchColumn(QWidget *event, QGridLayout *grid, int rows);
    QWidget *buildCountrySettings();
    QWidget *buildMiscSettings();
    void connectSetupPage();
    QWidget *buildBookingPanel();
    QWidget *buildRegistryPanel();
    QWidget *buildDetailsPanel();
    // Shows a table's model in a grid in place of the one before, the columns' widths kept.
    void replaceGridModel(QTableView *grid, TDataSetModel *model, QList<int> &widths);
    void showRegistryModel(); // of dmMRVA's members
    void wireRegistryGrid();

    // The prompter the window's guarded handlers report through (connectGuarded).
    friend Prompter &GuardPrompter(const TfmTollwardMain &window) { return *window.m_services.prompter; }
};
