#pragma once

// Opens the kinds dictionary modally, for the menu entry "Rodzaje sprzętu". The dictionary lies a layer
// above the main window, whose connection it uses, so it is defined there (kinds/rodzaje.cpp).
void openKindsDictionary();
