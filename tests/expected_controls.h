#pragma once

// What every control of both windows must be at start, whichever toolkit draws it: its
// place, text and state. Written out here apart from the windows' own tables
// (mainwindow/form1_layout.cpp, about/form2_layout.cpp), so that a wrong table is caught;
// each toolkit's test adds only what is its own, by control name.

namespace zelk::testing {

struct ExpectedControl {
  const char* name;
  const char* container;         // the frame it lies in; nullptr for the window itself
  int left, top, width, height;  // twips, from the corner of the container's client area
  const char* text;              // UTF-8, exactly as shown; "" for none
  bool enabled = true;
  bool visible = true;
};

inline constexpr ExpectedControl kForm1ExpectedControls[] = {
    {"Command6", nullptr, 120, 120, 3255, 495, "A propos..."},
    {"Frame1", nullptr, 3480, 0, 3735, 615, "Statut"},
    {"Label5", "Frame1", 120, 240, 3495, 255, "En attente..."},
    {"Text4", nullptr, 3960, 240, 495, 285, "Text4", true, false},
    {"Label1", nullptr, 120, 720, 3135, 255, "Fichier à crypter/décrypter :         ................."},
    {"Command2", nullptr, 3720, 720, 1215, 255, "Choisir"},
    {"Text1", nullptr, 120, 960, 7095, 285, "", false},
    {"Label2", nullptr, 120, 1440, 3135, 255, "Fichier sortie :                               ................."},
    {"Text2", nullptr, 120, 1680, 7095, 285, "", false},
    {"Label3", nullptr, 120, 2160, 3135, 255, "Fichier clé :                                  ................."},
    {"Command3", nullptr, 3720, 2160, 1215, 255, "Choisir"},
    {"Text3", nullptr, 120, 2400, 7095, 285, "", false},
    {"Label4", nullptr, 120, 3000, 1935, 255, "Algorithme à utiliser :"},
    {"Option1", nullptr, 120, 3240, 2055, 255, "Somme octet par octet"},
    {"Option2", nullptr, 2400, 3240, 2655, 255, "Xor bit à bit (un peu plus rapide)"},
    {"Check1", nullptr, 120, 3720, 7065, 495,
     "Copier le fichier clé sur le disque (cette option est utile si le fichier clé est sur un lecteur lent tel "
     "qu'un lecteur de disquette). La copie est supprimée en fin d'opération."},
    {"Command1", nullptr, 120, 4320, 1455, 375, "Crypter"},
    {"Command5", nullptr, 1800, 4320, 1455, 375, "Décrypter"},
    {"Command4", nullptr, 5760, 4320, 1455, 375, "Quitter"},
    {"Picture1", nullptr, 120, 4800, 7095, 975, ""},
};

inline constexpr ExpectedControl kForm2ExpectedControls[] = {
    {"Label2", nullptr, 240, 120, 3495, 255, "Zelk - Varn's Encryption Tool - Bridé 128 bits"},
    {"Label3", nullptr, 240, 360, 4335, 255, "Version 2.0 - 31/05/2002"},
    {"Label4", nullptr, 240, 720, 3255, 255, "Conçu et écrit par l'équipe Zelk"},
    {"Label5", nullptr, 240, 960, 3255, 255, "Copyright © 2002 l'équipe Zelk"},
    {"Label6", nullptr, 240, 1200, 3735, 255, "Contact : par la page de Zelk sur Varn"},
    {"Label1", nullptr, 240, 1680, 5895, 615,
     "Les algorithmes utilisés sont relativement lents. Exemple : pour crypter un fichier de 3.3 MB sur un P4 à "
     "1.4 GHz, il a fallu 45 secondes avec l'algorithme le plus rapide... (ou le moins lent ?)"},
    {"Label7", nullptr, 240, 2280, 5895, 495,
     "Par contre, ce programme présente l'avantage de pouvoir utiliser n'importe quelle clé : le fichier clé peut "
     "être une image, un fichier texte, etc."},
    {"Label8", nullptr, 240, 2760, 5895, 615,
     "Bien évidemment, je vous recommande de conserver précieusement votre fichier clé... Pour les adeptes des "
     "mots de passe (y en a-t-il ?) : vous pouvez utiliser un fichier texte avec votre mot de passe comme fichier "
     "clé."},
    {"Label9", nullptr, 240, 3600, 5895, 855,
     "Ceci est la version bridée 128 bits de Zelk, ce qui signifie que seuls les 16 premiers octets (les 128 "
     "premiers bits) du fichier clé sont pris en compte. En effet, en France, le cryptage est limité à 128 bits. "
     "Si vous habitez un pays où le cryptage n'est pas limité, vous trouverez sur Varn la version non bridée de "
     "Zelk."},
    {"Command1", nullptr, 2520, 4560, 1335, 375, "OK"},
};

}  // namespace zelk::testing
