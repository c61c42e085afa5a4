// A data module's link to its window answers through the data module's
// interface and lets go by itself when the window is destroyed.
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "client/kit/KzWindowLink.h"

namespace {

class ILinkedWindow
{
public:
    virtual ~ILinkedWindow() = default;
    virtual int rows() const = 0;
};

class LinkedWindow : public QWidget, public ILinkedWindow
{
public:
    int rows() const override { return 3; }
};

TEST(KzWindowLink, AnswersThroughTheInterfaceUntilTheWindowIsDestroyed)
{
    KzWindowLink<ILinkedWindow> link;
    EXPECT_FALSE(link);
    auto window = std::make_unique<LinkedWindow>();
    link = window.get();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->rows(), 3);
    EXPECT_TRUE(link == window.get());
    EXPECT_EQ(link.widget(), window.get()) << "the owner of the dialogs opened over it";
    window.reset();
    EXPECT_FALSE(link) << "a destroyed window is let go";
    EXPECT_EQ(link.get(), nullptr);
    EXPECT_EQ(link.widget(), nullptr);

    LinkedWindow other;
    link = &other;
    link = nullptr;
    EXPECT_FALSE(link);
}

} // namespace
