// The scanner object of the data-source face: one open device with its image queue, its
// scanning run on the driver's thread and its event callback.
#ifndef VLSANE_SCANNER_H
#define VLSANE_SCANNER_H

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CallbackSlot.h"
#include "Image.h"
#include "Model.h"
#include "SettingsWindow.h"
#include "sane_driver.h"

namespace vlsane {

// What one run of the feeder produces, settled when the scan starts.
struct ScanPlan {
    int sheets = 0;
    bool duplex = false;
    int bits = 24;
    int dpi = 200;
    int width = 0;
    int height = 0;
    std::set<int> blankImages;
    bool discardBlank = false;
    int jamAfter = 0;
    int doubleFeedAfter = 0;
    std::vector<std::string> sampleFiles;
    int intervalMs = 0;
};

class Scanner final : public ScannerInterface, public std::enable_shared_from_this<Scanner> {
public:
    Scanner(Model& model, std::shared_ptr<Device> device);

    const std::shared_ptr<Device>& device() const { return device_; }
    // Clears the callback (waiting for a running one), stops scanning and closes the settings.
    void detach();
    void deviceLost();        // the device was unplugged
    void fire(int32_t event); // on the driver's thread

    void release() override;
    int32_t startScan() override;
    void stopScan() override;
    void setEventCallback(EventCallback callback, void* context) override;
    int32_t imageCount(int32_t wait) override;
    ScannedImage* takeImage(int32_t kind) override;
    bool imageParams(ImageParams* params, size_t* size, int32_t* dpi) override;
    bool isOnline() override;
    bool isFeederLoaded() override;
    int32_t lastError() override;
    void removeImage(ScannedImage* image) override;
    bool queryOptionDescriptor(int32_t option, int32_t* valueType, int32_t* constraint,
                               intptr_t reserved) override;
    bool writeOptionString(int32_t option, const char* text, int32_t* length) override;
    int32_t enumerateOptionValues(int32_t option, OptionValueCallback callback, void* context) override;
    int32_t setOptionValue(int32_t option, void* value) override;
    int32_t convertImage(ConvertRecord* record) override;
    bool showSettingsUi(void* parentWindow, bool mayScan, bool indicators) override;
    void prepareScan(void* parentWindow, bool indicators) override;
    void closeUi() override;
    bool hasIndicators() override;
    void setXferMech(uint16_t mechanism) override;
    void setCompression(uint16_t compression, int32_t reserved) override;
    int32_t getCustomData(void* data, uint32_t* length) override;
    int32_t setCustomData(const void* data, uint32_t length) override;

    int32_t borderDetectionOptionId() override { return feature("borderDetection"); }
    int32_t resolutionOptionId() override { return feature("resolution"); }
    int32_t deskewOptionId() override { return feature("deskew"); }
    int32_t brightnessOptionId() override { return feature("brightness"); }
    int32_t contrastOptionId() override { return feature("contrast"); }
    int32_t gammaOptionId() override { return feature("gamma"); }
    int32_t optionId8092() override { return feature("8092"); }
    int32_t doubleFeedOptionId() override { return feature("doubleFeed"); }
    int32_t scanCountOptionId() override { return feature("scanCount"); }
    int32_t optionId8107() override { return feature("8107"); }
    int32_t autoScanOptionId() override { return feature("autoScan"); }
    int32_t optionId8113() override { return feature("8113"); }
    int32_t autoColorOptionId() override { return feature("autoColor"); }
    int32_t colorModeOptionId() override { return feature("colorMode"); }
    int32_t optionId8022() override { return feature("8022"); }
    int32_t paperSizeOptionId() override { return feature("paperSize"); }
    int32_t orientationOptionId() override { return feature("orientation"); }
    int32_t autoSizeOptionId() override { return feature("autoSize"); }
    int32_t optionId8106() override { return feature("8106"); }
    int32_t rotationOptionId() override { return feature("rotation"); }
    int32_t duplexOptionId() override { return feature("duplex"); }
    int32_t optionId8097() override { return feature("8097"); }
    int32_t discardBlankOptionId() override { return feature("discardBlank"); }
    int32_t optionId8091() override { return feature("8091"); }
    int32_t optionId8037() override { return feature("8037"); }
    int32_t filterOptionId() override { return feature("filter"); }
    int32_t optionId8007() override { return feature("8007"); }
    int32_t imageFileFormatOptionId() override { return feature("imageFileFormat"); }
    int32_t serialNumberOptionId() override { return feature("serialNumber"); }
    int32_t optionId8111() override { return feature("8111"); }
    int32_t optionId8114() override { return feature("8114"); }
    int32_t optionId8105() override { return feature("8105"); }
    int32_t optionId8104() override { return feature("8104"); }
    int32_t optionId8025() override { return feature("8025"); }
    int32_t optionId8200() override { return feature("8200"); }

private:
    int32_t feature(const char* name);
    ScanPlan makePlan(const Model::Locked&);
    void scanSheet(uint64_t run, int sheet); // a task of the driver thread: one sheet of a run
    int32_t endEventBefore(const Model::Locked&, int sheet); // 0 while the run goes on
    std::vector<std::shared_ptr<Page>> feedSheet(const ScanPlan& plan, int firstNumber);
    std::shared_ptr<Page> makePage(const ScanPlan& plan, int number, int side);
    std::string newFilePath(const Page& page);
    // The sample page scaled to the plan's size and resolution; on the driver's thread only.
    Raster scaledSample(const ScanPlan& plan, const std::string& file);
    // What the settings window offers: the device's colour mode, resolution, sides and paper size.
    SettingsRequest settingsRequest(const Model::Locked&, bool mayScan);
    // The configured automatic answer of the settings interface, after its delay.
    void postAutomaticAnswer(const Model::Locked&, uint64_t generation, bool mayScan);
    // On the driver's thread: takes the window's choices and tells the caller.
    // Only the values `offered` named are taken, each checked against what it offered.
    void answerSettings(uint64_t generation, bool mayScan, const SettingsRequest& offered,
                        const SettingsAnswer& answer);
    void closeWindow();                                    // ends a shown settings window; no model lock held
    void endRun(const Model::Locked& locked);              // no sheet of the run is fed after it
    void stop(const Model::Locked& locked, int32_t event); // ends the run and posts the event
    void note(const std::string& line) { model_.journal().record(line); }

    Model& model_;
    std::shared_ptr<Device> device_;
    std::atomic<int> references_{1};

    CallbackSlot<EventCallback> callback_;

    // Read and written with the model locked (Model::lock).
    std::deque<std::shared_ptr<Page>> queue_;
    bool scanning_ = false;
    uint64_t run_ = 0;
    ScanPlan plan_;
    int imagesMade_ = 0;
    int32_t lastError_ = 0;
    uint64_t uiGeneration_ = 0;
    uint16_t xferMech_ = 0;
    uint16_t compression_ = 0;
    std::string fileFolder_;
    uint64_t filesMade_ = 0;

    std::mutex windowMutex_; // guards window_; taken without the model lock
    std::unique_ptr<SettingsWindow> window_;

    // The driver thread's own: sample pages scaled for the running plan (file -> page).
    std::map<std::string, Raster> scaledSamples_;
    std::string scaledFor_; // the plan's size, depth and resolution they were scaled for
};

} // namespace vlsane

#endif
