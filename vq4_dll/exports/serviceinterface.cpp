// Interface module of the service collection file.
#include "vq4/serviceinterface.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_save_stream.h"
#include "platform/vclwindowhooks.h"

namespace {

constexpr const char* kModule = "src\\serviceinterface";
constexpr int kRefused = -6;

bool Allowed(const char* action) {
    return VqCfgManagerServices::IsActionAllowed(action);
}

class ProgressWindow {
  public:
    explicit ProgressWindow(const char* action) { VclWindows::InitProgressDialog(action); }
    ~ProgressWindow() { VclWindows::DoneProgressDialog(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

void FileAccessBox(const std::string& fileName) {
    VqCfgManagerServices::ShowMessageBox(
        VqCfgManagerServices::BoxIcon::Error, "MSG_ERROR_FILE_ACCESS",
        LangReader::GetText("MESSAGE_MAINPANEL", "MSG_ERROR_FILE_ACCESS") + "\n" + fileName);
}

// The point and extension of a file type ("*.vq4" gives ".vq4").
std::string Extension(const char* fileType) {
    const std::string pattern = LangReader::GetText("file-extentions", fileType);
    return pattern.empty() ? pattern : pattern.substr(1);
}

// The service file's name with another extension. Only the last path component is looked at,
// so that the outputs stay in the service file's directory.
std::string DividedFileName(const std::string& serviceFile, const std::string& extension) {
    const size_t separator = serviceFile.find_last_of("/\\");
    const size_t componentStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t point = serviceFile.rfind('.');
    if (point != std::string::npos && point >= componentStart)
        return serviceFile.substr(0, point) + extension;
    return serviceFile + extension;
}

}  // namespace

int serviceStoreCoDiCollectionToFile(const char* fileName) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kModule, vq4::kException, [fileName] {
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return -2;
        // The diagnosis module creates its error list, reader and manager together; the
        // reader's registration shows that the module is started.
        if (!MscSingleInstance<DgnVQ4Diagnosis>::Exists()) return -3;
        if (!MscSingleInstance<DgnVQ4Diagnosis>::Exists()) return -4;
        if (!MscSingleInstance<DgnManager>::Exists()) return -5;

        const std::string name = fileName ? fileName : "";
        MscSaveOFStream out(name, std::ios::out | std::ios::trunc, true);
        if (!out.good() || !out.IsOpen()) {
            FileAccessBox(name);
            return -10;
        }
        {
            // The service file's own step: the operator asked for no configuration file.
            ProgressWindow progress("STORE_SERVICE_FILE");
            auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
            manager->WriteToStream(out);
        }
        {
            ProgressWindow progress("LOAD_ERRORBUFFER_FROM_VQ");
            VclWindows::SetProgressStatus(30);
            out << "[ERRLIST_BEG]\n";
            DgnVQ4ErrorList errors;
            errors.SetWithTimestamp(1);
            errors.Read();
            VclWindows::SetProgressStatus(70);
            errors.WriteToStream(out);
            out << "[ERRLIST_END]\n\n";
        }
        {
            ProgressWindow progress("LOAD_DIAGNOSIS_FROM_VQ");
            out << "[DGNLIST_BEG]\n";
            auto diagnosis = MscSingleInstance<DgnManager>::GetUser();
            diagnosis->BeforeLoading();
            diagnosis->WriteReport(out);
            diagnosis->AfterLoading();
            out << "[DGNLIST_END]\n";
        }
        out.Close();
        if (out.fail()) throw std::runtime_error("cannot write the service file " + name);
        return 0;
    });
}

int serviceDivideCoDiCollectionFile(const char* fileName) {
    VQ4_EXIT_GATE(kRefused);  // as without the authority module
    return vq4::Guard<int>(kModule, vq4::kException, [fileName] {
        // The text file opens the scrambled diagnosis values and error list to anyone.
        if (!Allowed("DIVIDE_SERVICE_FILE")) return kRefused;
        const std::string name = fileName ? fileName : "";
        // The whole payload is read before anything is written, so that an output that happens
        // to carry the service file's own name cannot destroy it while it is read.
        std::string payload;
        {
            MscSaveIFStream in(name, std::ios::in, true);
            if (!in.good() || !in.IsOpen()) {
                FileAccessBox(name);
                return -10;
            }
            payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string configName = DividedFileName(name, Extension("configfiles"));
        const std::string textName = DividedFileName(name, Extension("textfiles"));
        const size_t close = payload.find('}');
        const size_t split = close == std::string::npos ? payload.size() : close + 1;

        MscSaveOFStream config(configName, std::ios::out | std::ios::trunc, true);
        if (!config.good() || !config.IsOpen()) {
            FileAccessBox(configName);
            return -12;
        }
        config.write(payload.data(), static_cast<std::streamsize>(split));
        config.Close();
        if (config.fail()) throw std::runtime_error("cannot write the file " + configName);

        MscFileWriter text(textName);
        if (!text.IsOpen()) {
            FileAccessBox(textName);
            return -14;
        }
        for (size_t i = split; i < payload.size(); ++i)
            if (static_cast<unsigned char>(payload[i]) != 0xFF) text.Stream().put(payload[i]);
        if (!text.Commit()) throw std::runtime_error("cannot write the file " + textName);
        return 0;
    });
}
