/*
 * Builds the About window in its constructor: window attributes, icon, font and fixed size first,
 * then nine labels and one button placed from twips. The labels go through AddLabel, which has
 * BoxLabel make the widget and then gives it its text as accessible name. A click on the button
 * closes the window, and the delete-on-close attribute then frees it together with its child
 * widgets. Focus goes to the button whenever the window is shown.
 */
#include "form2.h"

#include <QLabel>
#include <QPushButton>

#include "dialog_style.h"
#include "images.h"

namespace zelk {

// Qt::CustomizeWindowHint turns off the default title-bar set, so just the hints listed here apply
// and there is no minimise or maximise button.
Form2::Form2()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form2"));
  // Closing deletes the object, so it must live on the heap and no pointer to it may be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("A propos de Zelk"));
  setWindowIcon(AboutWindowIcon(devicePixelRatioF()));
  // The labels and the button inherit this font from the window; none of them sets its own.
  setFont(DialogFont());
  // 6330 / 15 = 422 and 5040 / 15 = 336, so the window is 422 by 336 device-independent pixels.
  setFixedSize(Twips(6330), Twips(5040));

  Label2 = AddLabel("Label2", QStringLiteral("Zelk - Varn's Encryption Tool - Bridé 128 bits"), 240, 120, 3495, 255);
  Label3 = AddLabel("Label3", QStringLiteral("Version 2.0 - 31/05/2002"), 240, 360, 4335, 255);
  Label4 = AddLabel("Label4", QStringLiteral("Conçu et écrit par l'équipe Zelk"), 240, 720, 3255, 255);
  Label5 = AddLabel("Label5", QStringLiteral("Copyright © 2002 l'équipe Zelk"), 240, 960, 3255, 255);
  Label6 = AddLabel("Label6", QStringLiteral("Contact : par la page de Zelk sur Varn"), 240, 1200, 3735, 255);
  Label1 = AddLabel("Label1",
                    QStringLiteral("Les algorithmes utilisés sont relativement lents. Exemple : pour crypter un "
                                   "fichier de 3.3 MB sur un P4 à 1.4 GHz, il a fallu 45 secondes avec "
                                   "l'algorithme le plus rapide... (ou le moins lent ?)"),
                    240, 1680, 5895, 615);
  Label7 = AddLabel("Label7",
                    QStringLiteral("Par contre, ce programme présente l'avantage de pouvoir utiliser n'importe "
                                   "quelle clé : le fichier clé peut être une image, un fichier texte, etc."),
                    240, 2280, 5895, 495);
  Label8 = AddLabel("Label8",
                    QStringLiteral("Bien évidemment, je vous recommande de conserver précieusement votre fichier "
                                   "clé... Pour les adeptes des mots de passe (y en a-t-il ?) : vous pouvez "
                                   "utiliser un fichier texte avec votre mot de passe comme fichier clé."),
                    240, 2760, 5895, 615);
  Label9 = AddLabel("Label9",
                    QStringLiteral("Ceci est la version bridée 128 bits de Zelk, ce qui signifie que seuls les 16 "
                                   "premiers octets (les 128 premiers bits) du fichier clé sont pris en compte. En "
                                   "effet, en France, le cryptage est limité à 128 bits. Si vous habitez un pays où "
                                   "le cryptage n'est pas limité, vous trouverez sur Varn la version non bridée de "
                                   "Zelk."),
                    240, 3600, 5895, 855);

  Command1 = new QPushButton(QStringLiteral("OK"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setGeometry(TwipsRect(2520, 4560, 1335, 375));
  // Enter clicks the focused button, though it is not the window's default button.
  Command1->setAutoDefault(true);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

QLabel* Form2::AddLabel(const char* name, const QString& text, int left, int top, int width, int height) {
  QLabel* label = BoxLabel(this, name, text, left, top, width, height);
  label->setAccessibleName(text);
  return label;
}

// Command1 is valid here because the constructor creates it before the window can be shown.
void Form2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Command1->setFocus();
}

}  // namespace zelk
