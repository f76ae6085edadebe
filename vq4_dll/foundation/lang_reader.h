#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"

// Language texts. Every text the library shows comes from one language file, addressed by a
// panel (section) name and an identifier; look-ups never fail: a missing panel or identifier
// answers with the key itself.
//
// Language file data (inside a scrambled save-stream container), single-byte text:
//   "<lang-id>" <number> ["<locale>"]
//   { "<panel name>" "<headline>"
//       "<id>" "<text>" "<description>" <element count> "<element>" ...
//   }
// Texts, descriptions, headlines and elements are escaped texts: \n is a line end, \t a tab, a
// backslash takes the next character as it is, a double quote always ends the text and "}" is
// never allowed in one. Names are trimmed and compared upper-cased.

// One panel of a language file.
class LangContainer : public MscBase {
  public:
    class LangItem : public MscBase {
      public:
        // The identifier is stored upper-cased; the elements are copied (count of them).
        LangItem(const std::string& id, const std::string& text, const std::string& description,
                 uint16_t count, const std::vector<std::string>* elements);

        const std::string& GetID() const { return id_; }
        const std::string& GetText() const { return text_; }
        const std::string& GetDescription() const { return description_; }
        uint16_t GetNumberOfElements() const { return count_; }
        // Null for an index not below the count.
        const std::string* GetElement(uint16_t index) const;

        class EX_NoItemCreated : public EX_Base {
          public:
            EX_NoItemCreated() : EX_Base("LangContainer::LangItem::EX_NoItemCreated") {
                GetStream() << "no language-item was created";
            }
        };

      private:
        std::string id_;
        std::string text_;
        std::string description_;
        uint16_t count_ = 0;
        std::vector<std::string> elements_;
    };

    class EX_SameID : public EX_Base {
      public:
        EX_SameID() : EX_Base("LangContainer::EX_SameID") { GetStream() << "same item-ID"; }
    };

    LangContainer() = default;
    ~LangContainer() override;

    void SetName(const std::string& name);  // stored upper-cased
    const std::string& GetName() const { return name_; }
    void SetHeadline(const std::string& headline) { headline_ = headline; }
    const std::string& GetHeadline() const { return headline_; }

    // Takes the item; a null item is ignored; an identifier the panel holds already raises
    // EX_SameID and leaves the panel unchanged.
    void AddItem(std::unique_ptr<LangItem> item);
    const LangItem* GetItem(const std::string& id) const;
    size_t GetNumberOfItems() const { return items_.size(); }
    std::vector<std::string> GetIDs() const;
    void Clear();

  private:
    std::map<std::string, std::unique_ptr<LangItem>> items_;
    std::string name_;
    std::string headline_;
};

class LangReader : public MscBase {
  public:
    using PanelMap = std::map<std::string, std::unique_ptr<LangContainer>>;

    // Header of a language file: the lang-id as written and the language number.
    struct Header {
        std::string langId;
        uint16_t number = 0;
    };

    // Registers the one reader (EX_InstanceExists when one exists) and reads the file; when
    // reading fails the constructor fails with that exception and nothing stays registered.
    explicit LangReader(const std::string& path);
    ~LangReader() override;
    LangReader(const LangReader&) = delete;
    LangReader& operator=(const LangReader&) = delete;

    // Replaces the whole content by that of the file, once it is read whole: after a fault the
    // reader keeps the texts it held before.
    void ReadFromFile(const std::string& path);
    // The same from the unscrambled data of a language file.
    void ReadFromData(const std::string& data);
    void Clear();

    std::vector<std::string> GetPanelNames() const;
    // Copies of every (panel, identifier) pair, for checks of a whole file.
    std::vector<std::pair<std::string, std::string>> GetAllIDs() const;

    // Look-ups through the registered reader; they never throw.
    static std::string GetText(const std::string& panel, const std::string& id);
    static std::string GetDescription(const std::string& panel, const std::string& id);
    static std::string GetHeadline(const std::string& panel);
    static uint16_t GetNumberOfElements(const std::string& panel, const std::string& id);
    static std::string GetElement(const std::string& panel, const std::string& id, uint16_t index);

    // The parser: adds the panels of the data to the map. Raises EX_BadInputFormat (or
    // LangContainer::EX_SameID) at the first fault, leaving what it read before in the map.
    static void Parse(const std::string& data, PanelMap& panels);
    // Reads the lang-id and the number at the start of the data (nothing after the number).
    static Header ParseHeader(const std::string& data);
    // The unscrambled data of a language file's container; EX_InvalidFile when the file
    // cannot be opened, the container's own error when it is damaged.
    static std::string ReadContainer(const std::string& path);
    // Why a language file could not be read, as a reason of exception_report.h; call it only
    // inside a catch block.
    static std::string CaughtReason();

    class EX_InvalidFile : public EX_Base {
      public:
        explicit EX_InvalidFile(const std::string& path) : EX_Base("LangReader::EX_InvalidFile") {
            GetStream() << "invalid file given: " << path;
        }
    };
    class EX_BadInputFormat : public EX_Base {
      public:
        explicit EX_BadInputFormat(const std::string& detail)
            : EX_Base("LangReader::EX_BadInputFormat"), detail_(detail) {
            GetStream() << "this is not the right input-format for the class LangReader\n"
                        << "Error: " << detail << ".";
        }
        const std::string& GetDetail() const { return detail_; }

      private:
        std::string detail_;
    };
    class EX_ReaderNotDeleted : public EX_Base {
      public:
        EX_ReaderNotDeleted() : EX_Base("LangReader::EX_ReaderNotDeleted") {
            GetStream() << "LangReader-object cannot be deleted.";
        }
    };

  private:
    template <class Answer, class Fn>
    static Answer LookUp(const std::string& panel, Answer fallback, Fn&& fn);
    void ClearLocked();
    // Parses the data into a table of its own and takes it only when it is complete.
    void TakeWhole(const std::string& data);

    std::unique_ptr<MscSingleInstance<LangReader>> registration_;
    PanelMap panels_;
    mutable MscLockable lock_{"lang-lock"};
};

// The language files of a directory, indexed by language number, and the selected language,
// which is kept in the PC settings (registry value "Language").
class LangFileCollector : public MscBase {
  public:
    class LangFile : public MscBase {
      public:
        LangFile() = default;
        LangFile(const LangFile& other);
        LangFile& operator=(const LangFile& other);

        // Reads lang-id and number of the file; the exceptions of LangReader.
        void ReadHeader(const std::string& path);
        uint16_t GetLanguageNumber() const { return number_; }
        const std::string& GetLangID() const { return langId_; }
        const std::string& GetPath() const { return path_; }
        // The display name: text of the lang-id in panel "LANGUAGE_DIALOG".
        std::string GetLanguageName() const;

      private:
        uint16_t number_ = 0;
        std::string langId_ = "<null>";
        std::string path_ = "<null>";
    };

    // Registers the one collector, scans the directory for files matching the pattern and
    // selects the stored language (or the smallest number present).
    LangFileCollector(const std::string& directory, const std::string& pattern);
    ~LangFileCollector() override;
    LangFileCollector(const LangFileCollector&) = delete;
    LangFileCollector& operator=(const LangFileCollector&) = delete;

    // A file of the pattern whose header could not be read, and why (exception_report.h).
    struct Unreadable {
        std::string path;
        std::string reason;
    };

    // The path of the selected language's file, or "<null>".
    std::string GetSelectedFileName() const;
    // Selects a language and stores its number in the PC settings; failures there are ignored.
    void SelectLanguage(uint16_t number);
    // Selects a language for this run only: the stored choice stays for the next start.
    void SelectForThisRun(uint16_t number) { selected_ = number; }
    uint16_t GetSelectedLanguage() const { return selected_; }
    // True when the PC settings named a language that has no readable file here.
    bool StoredLanguageMissing() const { return storedMissing_; }
    // The language number the PC settings named; 0 when they named none.
    uint16_t GetStoredLanguage() const { return stored_; }
    // Copies of the collected files in ascending number.
    std::vector<LangFile> GetFiles() const;
    // The files left out of the collection because they could not be read.
    std::vector<Unreadable> GetUnreadableFiles() const;

  private:
    void Scan(const std::string& directory, const std::string& pattern);
    void SelectStored();

    std::unique_ptr<MscSingleInstance<LangFileCollector>> registration_;
    mutable MscLockable lock_{"lang-collector-lock"};
    std::map<uint16_t, LangFile> files_;
    std::vector<Unreadable> unreadable_;
    uint16_t selected_ = 0;
    uint16_t stored_ = 0;
    bool storedMissing_ = false;
};
