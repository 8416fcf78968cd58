#include <gtest/gtest.h>
#include "app/qt/main.cpp"
#include "view_tests.moc"
