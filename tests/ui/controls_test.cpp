// Forms and controls of the toolkit: lifecycle events, anchors, tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/buttons.h"
#include "ui/forms.h"

namespace {

// The handlers append to one vector in call order, so comparing Events checks both how often
// events ran and in what sequence. A bound event keeps a pointer to the log, which must therefore
// outlive the control that fires it.
class EventLog {
 public:
  void Created(ui::TObject*) { Events.push_back("create"); }
  void Destroyed(ui::TObject*) { Events.push_back("destroy"); }
  void Clicked(ui::TObject*) { Events.push_back("click"); }
  std::vector<std::string> Events;
};

TEST(Form, CreateAndDestroyEventsRunOnceEach) {
  EventLog log;
  // A form whose constructor binds the events, as a designed form does.
  struct LoggedForm : ui::TForm {
    LoggedForm(ui::TComponent* AOwner, EventLog* ALog) : ui::TForm(AOwner) {
      SetOnCreate(ui::TNotifyEvent(ALog, &EventLog::Created));
      SetOnDestroy(ui::TNotifyEvent(ALog, &EventLog::Destroyed));
    }
  };
  auto* form = ui::Create<LoggedForm>(nullptr, &log);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"create"}));
  // The create event has already run inside ui::Create, so this extra call must add nothing;
  // likewise the explicit BeforeDestruction before Free must leave a single "destroy".
  form->AfterConstruction();
  form->Show();
  form->BeforeDestruction();
  form->Free();
  EXPECT_EQ(log.Events, (std::vector<std::string>{"create", "destroy"}));
}

class ControlsTest : public testing::Test {
 protected:
  ControlsTest() {
    form->SetBounds(0, 0, 400, 300);
    // Taking each slot by reference stores the new button in the array. The form is owner and
    // parent of all three, and the destructor frees only the form.
    for (ui::TBitBtn*& button : buttons) {
      button = new ui::TBitBtn(form);
      button->SetParent(form);
    }
  }
  ~ControlsTest() override { form->Free(); }

  ui::TForm* form = ui::Create<ui::TForm>(nullptr);
  ui::TBitBtn* buttons[3];
};

TEST_F(ControlsTest, AnchorsKeepTheDistanceToTheAnchoredSides) {
  // At 400 by 300, this button keeps 290 units to its right, so a width of 500 stretches it to 500
  // - 10 - 290 = 200. The next one keeps 20 right and 25 below, so it moves to 400, 290 without
  // changing size.
  buttons[0]->SetBounds(10, 20, 100, 30);
  buttons[0]->SetAnchors({ui::akLeft, ui::akTop, ui::akRight});
  buttons[1]->SetBounds(300, 250, 80, 25);
  buttons[1]->SetAnchors({ui::akRight, ui::akBottom});
  buttons[2]->SetBounds(5, 5, 50, 20);

  form->SetClientWidth(500);
  form->SetClientHeight(340);
  EXPECT_EQ(buttons[0]->Handle()->geometry(), QRect(10, 20, 200, 30));
  EXPECT_EQ(buttons[1]->Handle()->geometry(), QRect(400, 290, 80, 25));
  EXPECT_EQ(buttons[2]->Handle()->geometry(), QRect(5, 5, 50, 20));

  // Through Qt, as when the user drags the window's edge.
  form->Show();
  form->Handle()->resize(350, 300);
  QApplication::processEvents();
  EXPECT_EQ(buttons[0]->Width(), 50);
  EXPECT_EQ(buttons[1]->Left(), 250);
  form->Close();
}

TEST_F(ControlsTest, TabOrderMovesTheControlAndShiftsTheOthers) {
  buttons[2]->SetTabOrder(0);
  EXPECT_EQ(buttons[2]->TabOrder(), 0);
  EXPECT_EQ(buttons[0]->TabOrder(), 1);
  EXPECT_EQ(buttons[1]->TabOrder(), 2);
  // An index past the end means the last place: the order 2, 0, 1 becomes 2, 1, 0.
  buttons[0]->SetTabOrder(99);
  EXPECT_EQ(buttons[0]->TabOrder(), 2);

  // Qt's focus chain follows: 2, 1, 0.
  std::vector<QWidget*> chain;
  QWidget* w = buttons[2]->Handle();
  // Qt's focus chain is circular and can hold other widgets, so only button handles are recorded
  // and the walk stops on returning to its start.
  do {
    for (ui::TBitBtn* b : buttons)
      if (b->Handle() == w) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != buttons[2]->Handle());
  EXPECT_EQ(chain, (std::vector<QWidget*>{buttons[2]->Handle(), buttons[1]->Handle(),
                                          buttons[0]->Handle()}));
}

TEST_F(ControlsTest, ButtonClickRunsItsEvent) {
  EventLog log;
  buttons[0]->SetOnClick(ui::TNotifyEvent(&log, &EventLog::Clicked));
  buttons[0]->Click();
  // The toolkit's Click and the Qt button's click must each log one event.
  static_cast<QPushButton*>(buttons[0]->Handle())->click();
  buttons[1]->Click();  // no handler
  EXPECT_EQ(log.Events, (std::vector<std::string>{"click", "click"}));
}

}  // namespace
