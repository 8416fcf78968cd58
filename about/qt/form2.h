#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zelk::qt {

// The About window: fixed texts and an "OK" button that closes it. It has no owner
// and is deleted when closed, so every opening builds it anew.
class Form2 : public QWidget {
  Q_OBJECT

 public:
  Form2();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QPushButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace zelk::qt
