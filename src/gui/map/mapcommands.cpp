// Writing map data from a window, and the hemisphere setting.
#include "gui/map/mapcommands.h"

#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "core/map/mapfiles.h"
#include "core/map/mapsettings.h"
#include "core/transfer/transferfile.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/map/hemispherewindow.h"

#include <QDir>

namespace tablovane {

// Returns true only after the file is written and the report shown. Each early exit returns false:
// a failed read of the points, no point to write, a cancelled file dialog or a failed write.
bool saveMapData(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &transfer)
{
    const Language language = context.language();
    // The menu text without its "...", used as the title of every message below.
    const QString title = context.loadText(Msg::SaveAsMapData).remove(QStringLiteral("..."));
    const QByteArray bytes = receivedPart(transfer);
    // Both the count and the file use the same bytes and the same stored hemisphere, so the report
    // describes what is written.
    const Hemisphere hemisphere = loadHemisphere(context.settingsStore());
    // A first pass only counts, so that nothing is asked when there is
    // nothing to write; the file is then written point by point.
    class Counter : public MapPointSink
    {
    public:
        // Every point is thrown away. Only the counts, problems and failure in the returned
        // MapPoints are used.
        void begin(const MapPoints &) override {}
        void addPoint(const MapPoint &) override {}
    } counter;
    const MapPoints points = collectMapPoints(bytes, language, hemisphere, counter);
    if (!points.ok) {
        prompter.message(parent, title, points.failure.text(language), Prompter::Icon::Critical);
        return false;
    }
    const QString report = describeMapPoints(points, language).join(u'\n');
    // With nothing to write, the report and the reason are shown as information and no file dialog
    // opens.
    if (points.pointCount == 0) {
        prompter.message(parent, title, report + u'\n' + noPointMessage(points, language),
                         Prompter::Icon::Information);
        return false;
    }
    QString path = chooseSaveFile(context, prompter, parent, title,
                                  filekind::mapData(context.loadText(Msg::MapFileFilter)), QStringLiteral("stand"));
    if (path.isEmpty())
        return false;
    // An extension that mapFormatOfPath does not know gets ".geojson" added, and the file is
    // written as GeoJSON: "plots.txt" becomes "plots.txt.geojson".
    MapFormat format = MapFormat::GeoJson;
    if (!mapFormatOfPath(path, &format))
        path += QStringLiteral(".geojson");
    const MapExport written = exportMapFile(bytes, hemisphere, format, path, language);
    if (!written.written) {
        prompter.message(parent, title, written.failure.text(language), Prompter::Icon::Critical);
        return false;
    }
    // The icon is a warning when the counting pass found problems, such as values left out; the
    // file is still written.
    prompter.message(parent, title, report,
                     points.problems.isEmpty() ? Prompter::Icon::Information : Prompter::Icon::Warning);
    return true;
}

// A cancelled window leaves the stored setting as it was. A failed save is only reported.
void chooseHemisphere(AppContext &context, Prompter &prompter, QWidget *parent)
{
    // The window opens on the hemisphere stored now, so OK without a change saves the same value
    // again.
    HemisphereWindow window(context, loadHemisphere(context.settingsStore()), parent);
    prompter.showModal(window);
    if (window.result() != QDialog::Accepted)
        return;
    if (!saveHemisphere(context.settingsStore(), window.hemisphere()))
        prompter.message(parent, window.windowTitle(), context.loadText(Msg::SettingNotSaved),
                         Prompter::Icon::Critical);
}

} // namespace tablovane
