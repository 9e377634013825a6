#pragma once
// What the window manager is told about a dialog laid out from a template:
// its size is fixed, it has a close box and never a maximise box, and a
// minimise box only where the template offers one.
#include <QWidget>
#include <gtest/gtest.h>

inline void ExpectFixedDialogWindow(const QWidget& window, bool minimiseBox)
{
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), minimiseBox);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_FALSE(window.windowIcon().isNull());
}
