/*
 * Describes the About window as constant data: a table of ten controls with their boxes and French
 * texts, and a window record that refers to it. Form2Layout hands out that record, so window code
 * can build from it without repeating coordinates or wording.
 */
#include "about/form2_layout.h"

namespace zelk {
namespace {

using K = ControlKind;

// Window code finds controls by the names in these rows, such as "Command1", so a renamed row
// needs the same change there. Boxes may touch: Label1 ends at 1680 + 615 = 2295, 15 units below
// Label7's top at 2280.
constexpr ControlSpec kControls[] = {
    {"Label2", K::Label, nullptr, 240, 120, 3495, 255, -1, "Zelk - Varn's Encryption Tool - Bridé 128 bits"},
    {"Label3", K::Label, nullptr, 240, 360, 4335, 255, -1, "Version 2.0 - 31/05/2002"},
    {"Label4", K::Label, nullptr, 240, 720, 3255, 255, -1, "Conçu et écrit par l'équipe Zelk"},
    {"Label5", K::Label, nullptr, 240, 960, 3255, 255, -1, "Copyright © 2002 l'équipe Zelk"},
    {"Label6", K::Label, nullptr, 240, 1200, 3735, 255, -1, "Contact : par la page de Zelk sur Varn"},
    {"Label1", K::Label, nullptr, 240, 1680, 5895, 615, -1,
     "Les algorithmes utilisés sont relativement lents. Exemple : pour crypter un fichier de 3.3 MB sur un P4 à "
     "1.4 GHz, il a fallu 45 secondes avec l'algorithme le plus rapide... (ou le moins lent ?)"},
    {"Label7", K::Label, nullptr, 240, 2280, 5895, 495, -1,
     "Par contre, ce programme présente l'avantage de pouvoir utiliser n'importe quelle clé : le fichier clé peut "
     "être une image, un fichier texte, etc."},
    {"Label8", K::Label, nullptr, 240, 2760, 5895, 615, -1,
     "Bien évidemment, je vous recommande de conserver précieusement votre fichier clé... Pour les adeptes des "
     "mots de passe (y en a-t-il ?) : vous pouvez utiliser un fichier texte avec votre mot de passe comme fichier "
     "clé."},
    {"Label9", K::Label, nullptr, 240, 3600, 5895, 855, -1,
     "Ceci est la version bridée 128 bits de Zelk, ce qui signifie que seuls les 16 premiers octets (les 128 "
     "premiers bits) du fichier clé sont pris en compte. En effet, en France, le cryptage est limité à 128 bits. "
     "Si vous habitez un pays où le cryptage n'est pas limité, vous trouverez sur Varn la version non bridée de "
     "Zelk."},
    {"Command1", K::PushButton, nullptr, 2520, 4560, 1335, 375, 0, "OK"},
};

// The button's lower edge, 4560 + 375 = 4935, stays inside the height of 5040.
constexpr WindowSpec kForm2{"Form2", "A propos de Zelk", 6330, 5040, false, kControls, WindowRole::Dialog};

}  // namespace

// The record has static storage, so the reference stays valid throughout the run.
const WindowSpec& Form2Layout() { return kForm2; }

}  // namespace zelk
