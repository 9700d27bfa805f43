// The dialog base: number text, value exchange, the invalid-number message, timers and
// the scripted answers of message boxes and file dialogs.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "view/dialog_base.h"
#include "view/ms_clock.h"
#include "view/ui_prompts.h"

using editor::CDialogBase;
using editor::DataExchange;
using editor::MsgButtons;
using editor::MsgResult;
using editor::ScriptedPrompts;

namespace {

// Three boxes bound in the order a, b, text.
class TwoValueDialog : public CDialogBase {
 public:
  // AddControl files each box under its ID and hands it back. The dialog is the Qt parent of the
  // boxes and deletes them.
  TwoValueDialog() {
    a = AddControl(101, new QLineEdit(this));
    b = AddControl(102, new QLineEdit(this));
    t = AddControl(103, new QLineEdit(this));
  }
  // UpdateData runs this for both directions: false writes the members into the boxes, true reads
  // the boxes back. The order of the calls is the order of the checks, so bad text in 101 keeps
  // 102 and 103 from being read.
  void DoDataExchange(DataExchange& dx) override {
    dx.Double(101, m_a);
    dx.Double(102, m_b);
    dx.Text(103, m_text);
  }
  void OnTimer(int id) override { ticks.push_back(id); }

  QLineEdit* a;
  QLineEdit* b;
  QLineEdit* t;
  double m_a = 0.0;
  double m_b = 0.0;
  QString m_text;
  // One entry per tick, in order of arrival; the timer test counts the entries of each ID.
  std::vector<int> ticks;
};

}  // namespace

class TestDialogBase : public QObject {
  Q_OBJECT

 private slots:
  void formatsDoublesAsTheFrameworkDoes_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("integer") << 150.0 << "150";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -0.25 << "-0.25";
    // The sum is 0.30000000000000004 as a double; rounding to 15 significant digits gives 0.3
    // again.
    QTest::newRow("15 digits") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
    // An exponent of 20 no longer fits 15 digits, so the text changes to exponent form, with a
    // sign and at least two exponent digits.
    QTest::newRow("large") << 1e20 << "1e+20";
    QTest::newRow("small") << 1.5e-7 << "1.5e-07";
  }
  void formatsDoublesAsTheFrameworkDoes() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CDialogBase::FormatDouble(value), text);
  }

  void parsesNumbersOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "0.5" << true << 0.5;
    QTest::newRow("blanks") << "  12 " << true << 12.0;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("exponent") << "1e-3" << true << 0.001;
    QTest::newRow("leading dot") << ".25" << true << 0.25;
    QTest::newRow("trailing dot") << "2." << true << 2.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    // The whole text must be one number apart from blanks around it; a valid beginning such as 1.5
    // is not enough.
    QTest::newRow("trailing garbage") << "1.5x" << false << 0.0;
    QTest::newRow("two numbers") << "1 2" << false << 0.0;
    QTest::newRow("comma") << "0,5" << false << 0.0;
    QTest::newRow("double sign") << "+-1" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    // 1e999 lies beyond the largest double, about 1.8e308, and is refused instead of becoming
    // infinity.
    QTest::newRow("overflow") << "1e999" << false << 0.0;
  }
  void parsesNumbersOnly() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> parsed = CDialogBase::ParseDouble(text);
    QCOMPARE(parsed.has_value(), ok);
    // The value is read only after a successful parse, because dereferencing an empty optional is
    // undefined.
    if (ok) QCOMPARE(*parsed, value);
  }

  void exchangeStopsAtTheFirstBadBox() {
    TwoValueDialog dlg;
    ScriptedPrompts prompts;
    dlg.SetPrompts(&prompts);
    dlg.m_a = 1.0;
    dlg.m_b = 2.0;
    dlg.m_text = "x";
    QVERIFY(dlg.UpdateData(false));
    QCOMPARE(dlg.a->text(), QString("1"));
    QCOMPARE(dlg.b->text(), QString("2"));
    QCOMPARE(dlg.t->text(), QString("x"));

    dlg.a->setText("oops");
    // 7 and y are both valid, so members that keep 2 and x show that the exchange stopped at the
    // first box and did not merely skip it.
    dlg.b->setText("7");
    dlg.t->setText("y");
    QVERIFY(!dlg.UpdateData(true));
    QCOMPARE(prompts.MessageTexts(), QStringList{"Please enter a number."});
    QCOMPARE(prompts.messages[0].buttons, MsgButtons::kOk);
    // The bad box and all boxes after it leave their members alone.
    QCOMPARE(dlg.m_a, 1.0);
    QCOMPARE(dlg.m_b, 2.0);
    QCOMPARE(dlg.m_text, QString("x"));

    dlg.a->setText("4");
    QVERIFY(dlg.UpdateData(true));
    QCOMPARE(dlg.m_a, 4.0);
    QCOMPARE(dlg.m_b, 7.0);
    QCOMPARE(dlg.m_text, QString("y"));
    // Still the one message from the failed pass: a successful exchange asks nothing.
    QCOMPARE(prompts.messages.size(), size_t{1});
  }

  void loadingSendsNoChangeAndKeepsEquivalentText() {
    TwoValueDialog dlg;
    QSignalSpy changes(dlg.a, &QLineEdit::textChanged);
    dlg.m_a = 0.5;
    dlg.UpdateData(false);
    QCOMPARE(dlg.a->text(), QString("0.5"));
    // Loading a box must not look like typing, or handlers of textChanged would react to the
    // dialog's own update.
    QCOMPARE(changes.count(), 0);
    // Text being typed that already means the member's value stays as typed.
    dlg.a->setText("0.50");
    changes.clear();
    dlg.UpdateData(false);
    QCOMPARE(dlg.a->text(), QString("0.50"));
    // Text that is no number cannot stand for the member's value, so loading replaces it with 0.5.
    dlg.a->setText("abc");
    dlg.UpdateData(false);
    QCOMPARE(dlg.a->text(), QString("0.5"));
  }

  void okExchangesAndClosesOnlyWithNumbers() {
    TwoValueDialog dlg;
    ScriptedPrompts prompts;
    dlg.SetPrompts(&prompts);
    dlg.UpdateData(false);
    dlg.show();
    dlg.a->setText("x");
    // accept() reads the boxes first and closes only when that succeeds; the x in the first box
    // keeps the dialog open with one message.
    dlg.accept();
    QVERIFY(dlg.isVisible());
    QCOMPARE(prompts.messages.size(), size_t{1});
    dlg.a->setText("3");
    dlg.accept();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_a, 3.0);

    dlg.show();
    dlg.a->setText("9");
    // Escape rejects the dialog without an exchange, so the typed 9 does not reach m_a, which
    // stays 3.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.m_a, 3.0);
  }

  void controlsCarryTheirIdAsObjectName() {
    TwoValueDialog dlg;
    QCOMPARE(dlg.findChild<QLineEdit*>("102"), dlg.b);
    QCOMPARE(dlg.Edit(101), dlg.a);
    QCOMPARE(dlg.Control(999), nullptr);
    // The typed lookups give null for a control of another kind as well as for an unknown ID.
    QCOMPARE(dlg.Button(101), nullptr);  // not a button
  }

  void timersTickByIdUntilKilled() {
    TwoValueDialog dlg;
    dlg.SetTimer(1, 1);
    dlg.SetTimer(2, 5);
    QVERIFY(dlg.TimerActive(1));
    // Waiting for two ticks of the slower timer gives the faster one time for at least two, so the
    // next line needs no wait of its own.
    QTRY_VERIFY(std::count(dlg.ticks.begin(), dlg.ticks.end(), 2) >= 2);
    QVERIFY(std::count(dlg.ticks.begin(), dlg.ticks.end(), 1) >= 2);
    dlg.KillTimer(1);
    dlg.KillTimer(2);
    QVERIFY(!dlg.TimerActive(1));
    // The count is taken after both timers are killed; 20 ms would be room for several more ticks
    // of either.
    const size_t n = dlg.ticks.size();
    QTest::qWait(20);
    QCOMPARE(dlg.ticks.size(), n);
    dlg.KillTimer(7);  // never started
  }

  void clockCanBeDrivenByTests() {
    TwoValueDialog dlg;
    const std::int64_t before = dlg.Clock().NowMs();
    // The default clock is only required not to run backwards, since its actual value depends on
    // the machine.
    QVERIFY(dlg.Clock().NowMs() >= before);
    editor::ManualMsClock manual;
    manual.nowMs = 1000;
    dlg.SetClock(&manual);
    manual.Advance(250);
    QCOMPARE(dlg.Clock().NowMs(), std::int64_t{1250});
  }

  void scriptedPromptsAnswerInOrder() {
    ScriptedPrompts prompts;
    prompts.messageAnswers = {MsgResult::kYes};
    prompts.fileAnswers = QStringList{"/tmp/a.wav", ""};
    editor::UiPrompts& ask = prompts;
    QCOMPARE(ask.MessageBox(nullptr, "Q1", MsgButtons::kYesNo), MsgResult::kYes);
    // The queue held one answer, used up by Q1. Without an answer a Yes/No box gives No and an
    // OK/Cancel box gives Cancel.
    QCOMPARE(ask.MessageBox(nullptr, "Q2", MsgButtons::kYesNo), MsgResult::kNo);
    QCOMPARE(ask.MessageBox(nullptr, "Q3", MsgButtons::kOkCancel), MsgResult::kCancel);
    QCOMPARE(prompts.OpenFileName(nullptr, "x.wav", "f|*.f||"),
             std::optional<QString>("/tmp/a.wav"));
    QCOMPARE(prompts.SaveFileName(nullptr, "y.PAC", ""), std::nullopt);  // "" is Cancel
    QCOMPARE(prompts.OpenFileName(nullptr, "", ""), std::nullopt);       // queue empty
    // Requests are logged whether they were answered, cancelled or met an empty queue.
    QCOMPARE(prompts.fileRequests, (QStringList{"open x.wav", "save y.PAC", "open "}));
  }

  void classicFiltersBecomeQtFilters() {
    // The text holds pairs of label and pattern divided by bars. Each label is kept whole and its
    // patterns follow in parentheses; *.* becomes * so that names without a dot match too.
    QCOMPARE(editor::QtFileFilter("wav Files (*.wav)|*.wav|All Files(*.*)|*.*||"),
             QString("wav Files (*.wav) (*.wav);;All Files(*.*) (*)"));
    // Several patterns of one label are divided by semicolons here and by blanks in Qt.
    QCOMPARE(editor::QtFileFilter("PAC (*.PAC;*.pac)|*.PAC;*.pac||"),
             QString("PAC (*.PAC;*.pac) (*.PAC *.pac)"));
    QCOMPARE(editor::QtFileFilter(""), QString());
  }
};

QTEST_MAIN(TestDialogBase)
#include "tst_dialog_base.moc"
