#include "mainwindow/form1_layout.h"

namespace zelk {
namespace {

using K = ControlKind;

// Text4 is hidden for good; Text1 to Text3 show the paths but take no typing.
constexpr ControlSpec kControls[] = {
    {"Command6", K::PushButton, nullptr, 120, 120, 3255, 495, 14, "A propos..."},
    {"Frame1", K::Frame, nullptr, 3480, 0, 3735, 615, 18, "Statut"},
    {"Label5", K::Label, "Frame1", 120, 240, 3495, 255, 19, "En attente..."},
    {"Text4", K::TextField, nullptr, 3960, 240, 495, 285, 16, "Text4", true, false},
    {"Label1", K::Label, nullptr, 120, 720, 3135, 255, 1, "Fichier à crypter/décrypter :         ................."},
    {"Command2", K::PushButton, nullptr, 3720, 720, 1215, 255, 3, "Choisir"},
    {"Text1", K::TextField, nullptr, 120, 960, 7095, 285, 2, "", false},
    {"Label2", K::Label, nullptr, 120, 1440, 3135, 255, 4,
     "Fichier sortie :                               ................."},
    {"Text2", K::TextField, nullptr, 120, 1680, 7095, 285, 5, "", false},
    {"Label3", K::Label, nullptr, 120, 2160, 3135, 255, 6,
     "Fichier clé :                                  ................."},
    {"Command3", K::PushButton, nullptr, 3720, 2160, 1215, 255, 8, "Choisir"},
    {"Text3", K::TextField, nullptr, 120, 2400, 7095, 285, 7, "", false},
    {"Label4", K::Label, nullptr, 120, 3000, 1935, 255, 12, "Algorithme à utiliser :"},
    {"Option1", K::OptionButton, nullptr, 120, 3240, 2055, 255, 10, "Somme octet par octet"},
    {"Option2", K::OptionButton, nullptr, 2400, 3240, 2655, 255, 11, "Xor bit à bit (un peu plus rapide)", true,
     true, true},
    {"Check1", K::CheckBox, nullptr, 120, 3720, 7065, 495, 15,
     "Copier le fichier clé sur le disque (cette option est utile si le fichier clé est sur un lecteur lent tel "
     "qu'un lecteur de disquette). La copie est supprimée en fin d'opération."},
    {"Command1", K::PushButton, nullptr, 120, 4320, 1455, 375, 0, "Crypter"},
    {"Command5", K::PushButton, nullptr, 1800, 4320, 1455, 375, 13, "Décrypter"},
    {"Command4", K::PushButton, nullptr, 5760, 4320, 1455, 375, 9, "Quitter"},
    {"Picture1", K::PictureBox, nullptr, 120, 4800, 7095, 975, 17, ""},
};

// What a screen reader says beyond the captions: both "Choisir" buttons keep their caption
// on screen but say which file they choose, and once one is chosen, which file it is (the
// path fields are out of the Tab order); each path field says the words of the label
// above it; the two options are one group, asked by the label above them; the banner says
// the product's name, and each sentence a run writes to the status line is announced.
constexpr AccessibleSpec kAccessible[] = {
    {.control = "Command2", .name = "Choisir le fichier à crypter ou décrypter", .describedBy = "Text1"},
    {.control = "Command3", .name = "Choisir le fichier clé", .describedBy = "Text3"},
    {.control = "Text1", .labelledBy = "Label1"},
    {.control = "Text2", .labelledBy = "Label2"},
    {.control = "Text3", .labelledBy = "Label3"},
    {.control = "Option1", .groupLabel = "Label4"},
    {.control = "Option2", .groupLabel = "Label4"},
    {.control = "Picture1", .name = "Zelk - Varn's Encryption Tool - Bridé 128 bits"},
    {.control = "Label5", .liveStatus = true},
};

constexpr WindowSpec kForm1{"Form1", "Zelk - V 2.0 - Bridé 128 bits (voir à propos)", 7335, 5850, true, kControls,
                            WindowRole::Window, kAccessible};

}  // namespace

const WindowSpec& Form1Layout() { return kForm1; }

}  // namespace zelk
