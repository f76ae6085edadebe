#pragma once

// A configuration module started over the scanner emulator on a pty, loaded from the scanner,
// with an operator whose answers to the echo confirmation the test sets; and what a test needs
// to see the manager's state: parameters, outlines, change marks and the actual data set.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cfg_link_rig.h"
#include "cfg_test_util.h"
#include "contour/con_vq4_areas.h"
#include "platform/system_dialogs.h"
#include "vq4/vqcfginterface.h"

namespace cfgtest {

using vq4test::WaitUntil;

// The operator: records each confirmation request and answers from the list (1 when it runs
// out).
struct StoreOperator {
    std::vector<std::vector<short>> requests;
    std::vector<int> answers;

    static StoreOperator& Get() {
        static StoreOperator op;
        return op;
    }
    static void Confirm(short* flags) {
        StoreOperator& op = Get();
        op.requests.emplace_back(flags, flags + 14);
        const size_t i = op.requests.size() - 1;
        vqCfgSetConfirmation(i < op.answers.size() ? op.answers[i] : 1);
    }
};

class StoreRigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StoreOperator::Get() = {};
        rig = std::make_unique<LinkRig>();
        ASSERT_EQ(rig->Start(), "");
        rig->Scanner().SetImage(scannerImage);
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), &StoreOperator::Confirm, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
        rig->Scanner().ClearWrittenBlocks();
        rig->Emulator().ClearReceived();
    }
    void TearDown() override {
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        rig.reset();
        std::lock_guard<std::mutex> lk(RigLinkErrorMutex());
        if (HasFailure())
            for (const auto& e : RigLinkErrors()) ADD_FAILURE() << "link: " << e;
        RigLinkErrors().clear();
    }

    static VqCfgVq4ConfigManager& Manager() {
        return dynamic_cast<VqCfgVq4ConfigManager&>(
            *MscSingleInstance<VqCfgConfigManager>::InstancePtr.load());
    }
    std::string Get(const std::string& name, unsigned char id = 0) {
        char buffer[64] = {};
        EXPECT_EQ(vqCfgGetParameter(name.c_str(), buffer, sizeof buffer, id), 1) << name;
        return buffer;
    }
    uint16_t ScannerWord(uint32_t address) { return GetWord(rig->Scanner().Image(), address); }
    // The distance at the middle of field n's outline in the scanner.
    uint16_t ScannerField(uint16_t n) { return ScannerWord(kFieldStart + n * kFieldBlock + 528); }
    // The largest radius of field n in a data set (0 actual, 3 old).
    double FieldRadius(uint16_t n, uint8_t id = 0) {
        ConVQ4ConfigArea area(n % 2 == 0 ? 1 : 0);
        EXPECT_TRUE(Manager().GetContour(n, area, id));
        return area.GetMaxRadius();
    }
    // Writes a circle of the radius into field n of the actual configuration.
    void ChangeField(uint16_t n, double radius) {
        ConVQ4ConfigArea area(n % 2 == 0 ? 1 : 0);
        area.MakeCircleContour(radius, radius);
        ASSERT_TRUE(Manager().SetContour(Manager().CalcSFName(n, true), n, area, 0));
    }
    std::string FieldParameter(uint16_t n, const char* member) {
        return Manager().CalcSFName(n, true) + member;
    }
    // Changed-vs-device and changed-vs-file marks of every parameter, as "full.name:DF" lines.
    std::string Marks() {
        std::string marks;
        VqCfgConfigLayout::SerialIterator it(Manager().GetLayout());
        while (it.HasMore()) {
            const VqCfgConfigLayout::Parameter* p = it.Next();
            if (!p || (!p->IsChangedVsDevice() && !p->IsChangedVsFile())) continue;
            marks += p->GetFullName() + ":" + (p->IsChangedVsDevice() ? "D" : "") +
                     (p->IsChangedVsFile() ? "F" : "") + "\n";
        }
        return marks;
    }
    bool ChangedVsDevice(const std::string& name) {
        return Manager().GetLayout().FindParameter(name)->IsChangedVsDevice();
    }
    // The actual data set as its block text.
    static std::string ActualData() {
        std::ostringstream os;
        Manager().WriteToStream(os);
        return os.str();
    }

    FastTiming timing;
    World world;
    Bytes scannerImage = PlausibleImage();
    std::unique_ptr<LinkRig> rig;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
};

}  // namespace cfgtest
