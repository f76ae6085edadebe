/*
 * Exercises a registry that admits one live object per class, with separate state for each
 * template argument of MscSingleInstance. A fixture enrols itself by handing its this pointer to a
 * registration member, and destroying the object withdraws it. The cases share that per-class
 * state, so each must end with no object registered and no handle counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/exception_report.h"
#include "foundation/msc_single_instance.h"

namespace {

class ErrHandlingLike : public MscBase {
public:
    ErrHandlingLike() : registration_(this) {}
    int value = 42;

private:
    MscSingleInstance<ErrHandlingLike> registration_;
};

class StsBaseLike : public MscBase {
public:
    StsBaseLike() : registration_(this) {}
    virtual ~StsBaseLike() = default;

private:
    MscSingleInstance<StsBaseLike> registration_;
};
class StsDerivedLike : public StsBaseLike {};

using Reg = MscSingleInstance<ErrHandlingLike>;

TEST(SingleInstanceTest, SecondInstanceIsRefusedWithQualifiedText) {
    ErrHandlingLike first;
    try {
        // The throw comes out of the constructor, so this object never exists and its destructor
        // never runs.
        ErrHandlingLike second;
        FAIL() << "second instance accepted";
    } catch (const MscSingleInstanceExceptions::EX_InstanceExists& ex) {
        EXPECT_EQ(ex.GetMessage(),
                  "<MscSingleInstanceExceptions::EX_InstanceExists> it is not allowed that more "
                  "than one instance of the class (anonymous namespace)::ErrHandlingLike exists");
    }
    EXPECT_EQ(Reg::GetUser().Get(), &first);  // the first stays registered
}

TEST(SingleInstanceTest, LookUpWithoutObjectThrows) {
    { ErrHandlingLike gone; }
    EXPECT_THROW(Reg::GetUser(), MscSingleInstanceExceptions::EX_InstanceNotExists);
}

TEST(SingleInstanceTest, HandlesCountAndReleaseSoDeletionIsClean) {
    auto* obj = new ErrHandlingLike;
    {
        auto a = Reg::GetUser();
        auto b = Reg::GetUser();
        EXPECT_EQ(Reg::GetUseCount(), 2);
        EXPECT_EQ(a->value, 42);
    }
    // Both handles ended with the block, taking the count from 2 to 0; deleting before that would
    // take the in-use path of the last test.
    EXPECT_EQ(Reg::GetUseCount(), 0);
    delete obj;
    EXPECT_FALSE(Reg::Exists());
}

TEST(SingleInstanceTest, DerivedHandleCountsInItsOwnCounter) {
    StsDerivedLike obj;
    auto base = MscSingleInstance<StsBaseLike>::GetUser();
    {
        // The downcast is valid because the registered object really is a StsDerivedLike. This
        // handle raises only the derived counter, so the base count stays at the 1 held by base.
        MscSingleInstance<StsDerivedLike>::User derived(static_cast<StsDerivedLike*>(base.Get()));
        EXPECT_EQ(MscSingleInstance<StsDerivedLike>::GetUseCount(), 1);
        EXPECT_EQ(MscSingleInstance<StsBaseLike>::GetUseCount(), 1);
    }
    EXPECT_EQ(MscSingleInstance<StsDerivedLike>::GetUseCount(), 0);
}

TEST(SingleInstanceTest, DeletionWhileInUseIsLoggedNotThrown) {
    mscSetExceptionLogPath(std::filesystem::absolute("si_exception.log").string());
    // Text from an earlier run would otherwise satisfy the search below.
    std::remove("si_exception.log");
    auto* obj = new ErrHandlingLike;
    {
        auto user = Reg::GetUser();
        // From here the handle outlives its object and must not be dereferenced; its release still
        // brings the count from 1 to 0.
        delete obj;  // must not throw out of a destructor
        EXPECT_FALSE(Reg::Exists());
    }
    std::ifstream in("si_exception.log");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("EX_InstanceIsInUse> the instance of the class"), std::string::npos);
    EXPECT_EQ(Reg::GetUseCount(), 0);
    mscSetExceptionLogPath("");
}

}  // namespace
