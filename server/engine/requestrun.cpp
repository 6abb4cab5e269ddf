/*
 * Carries out one request: it resets the run's flags and the request state, empties the response,
 * and reads TEDS_req.txt whole. It checks the version line, then hands each later line to tagLine
 * (lines starting with '%') or keywordLine (the keyword table's handlers) until one sets abort.
 * endRequest decides the outcome: Answered, Exit, or Suspended when only the channel was selected.
 * Any std::exception but ProgramEnd goes to errorPath, which makes the whole log the response. The
 * helpers below (node lookup, response header, appending lines) are shared by the keyword
 * handlers.
 */
#include "server/engine/requestrun.h"

#include "core/base/message.h"
#include "core/base/textfile.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/tmexerror.h"
#include "server/engine/keywords.h"
#include "server/engine/keywordtable.h"
#include "server/engine/requestlines.h"
#include "shell/nodes/nodelist.h"

#include <stdexcept>

namespace server {

void RequestRun::reset(bool resumeRun)
{
    resume = resumeRun;
    lineNo = 0;
    abort = deviceRequest = commandRan = success = exitRequested = versionGiven = false;
}

RequestRun::End RequestRun::carryOut(bool resumeRun)
{
    // ROM programming is switched off both in the request state and in the driver before any line
    // runs, so no permission carries over from the request before.
    reset(resumeRun);
    files.clearResponse();
    state.AllowRomProgramming = false;
    device::driverState().RomProgrammingAllowed = false;
    try {
        // Read whole now: a client that rewrites the file later cannot mix two requests.
        std::string bytes;
        // readRequest has already logged why a non-regular or oversized file was refused; the
        // throw only moves the run to errorPath with lineNo still 0.
        if (files.readRequest(bytes) != WorkFolder::Read::Ok)
            throw std::runtime_error("request file not read");
        const std::vector<std::string> lines = core::splitLines(bytes);
        if (lines.empty())
            throw std::runtime_error("request file not read");
        lineNo = 1;
        // A wrong first line ends the run as Answered without running any other line; the response
        // was already emptied by clearResponse above.
        if (lines[0] != kRequestVersionLine) {
            log("Wrong version T-block server requestfile, required version: 1.0.0\r\n"
                "acknowledge ignored, request ignored");
            return End::Answered;
        }
        state.RequestDateTime.clear();
        state.RequestDevice.clear();
        state.RequestFamily = -1;
        state.RequestUTID = core::Currency::fromScaled(-core::Currency::kScale);
        state.selectedNode.clear();
        // A resumed run skips this step, so SELECT_CHANNEL is carried out only by the first part.
        if (!resume && host.amplifierLinkChosen() && keywords::selectChannelFirst(*this, lines))
            return End::Suspended;
        // lineNo goes back to 1 so the loop counts from the version line; when the channel step
        // aborted, its line number is kept for the error.
        if (!abort)
            lineNo = 1;
        if (!abort && lineFaultAnswers(lines))
            abort = true;
        for (std::size_t i = 1; i < lines.size() && !abort; ++i) {
            ++lineNo;
            const std::string& line = lines[i];
            if (!line.empty() && line[0] == '%')
                tagLine(line);
            else
                keywordLine(line);
        }
    } catch (const core::ProgramEnd&) {
        // ProgramEnd passes through untouched, so ending the program is not reported as an error
        // in the request file.
        throw;
    } catch (const std::exception&) {
        device::driverState().RomProgrammingAllowed = false;
        host.endRequestValues();
        errorPath();
        return End::Answered;
    }
    return endRequest();
}

void RequestRun::errorPath()
{
    state.AllowRomProgramming = false;
    log("Error in TEDS_req.txt file, in line : " + std::to_string(lineNo));
    files.writeLogAsResponse(server.logText());
}

RequestRun::End RequestRun::endRequest()
{
    state.AllowRomProgramming = false;
    device::driverState().RomProgrammingAllowed = false;
    // With no device request made, the run counts as cancelled and the whole log becomes the
    // response; without abort the request is called incomplete.
    if (!deviceRequest) {
        log("Request is cancled: " + server.now() + (abort ? "" : " due to incomplete request"));
        files.writeLogAsResponse(server.logText());
    }
    // The values the request set and did not write end with it (its answer says so).
    host.endRequestValues();
    // EXIT does not throw away TEDS changes that were neither written nor saved: the
    // program goes on, and the response and the log say why and where.
    bool exitRefused = false;
    std::string keptBy;
    // mayEndProgram names in keptBy the window that blocks the exit, and that name goes into both
    // the log and the response.
    if (exitRequested && !host.mayEndProgram(keptBy)) {
        exitRequested = false;
        exitRefused = true;
        const std::string why = "Error: EXIT not carried out: a TEDS window holds changes that were neither written "
                                "nor saved: \"" + keptBy + "\"";
        log(why);
        bool ok = false;
        files.WriteToRequestFile(why, ok);
    }
    // EXIT alone completes a request; it does not turn a failure into a success.
    if (exitRequested && !commandRan && !abort)
        success = true;
    if (exitRefused && !commandRan)
        success = false;
    log("Request (" + state.RequestDateTime + ")  " + (success ? "completed succesfully" : "failed"));
    return exitRequested ? End::Exit : End::Answered;
}

// A bus fault takes precedence over an adapter fault. The request is still scanned for EXIT so the
// program can end even though no line is carried out.
bool RequestRun::lineFaultAnswers(const std::vector<std::string>& lines)
{
    if (host.amplifierLinkChosen())
        return false;
    std::string fault = device::busFault();
    if (fault.empty())
        fault = device::adapterFault();
    if (fault.empty())
        return false;
    log("Error: " + fault);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] != '%' && parseKeywordLine(lines[i]).keyword == "EXIT")
            exitRequested = true;
    return true;
}

// --- Lines ----------------------------------------------------------------------------------

void RequestRun::tagLine(const std::string& line)
{
    // A tag line that cannot be parsed aborts the run like an unknown keyword does, clearing
    // deviceRequest.
    const auto tag = parseTagLine(line);
    if (!tag) {
        log("Error in TEDS_req.txt file, in line  : " + std::to_string(lineNo));
        deviceRequest = false;
        abort = true;
        return;
    }
    const int node = requireNode();
    if (node < 0)
        return;
    std::string why;
    const int code = host.updateTAG(node, tag->name, tag->index, tag->value, tag->noValue, why);
    // updateTAG returns 0 on success. Codes 1 to 3 each get their own log text and any other code
    // gets a plain one, but every nonzero code aborts the run.
    if (code == 0)
        return;
    const std::string n = std::to_string(lineNo);
    if (code == 1)
        log("Error in assignment of tag in line: " + n + ", could not assign manufacturer");
    else if (code == 2)
        log("Error in assignment of tag in line: " + n + ", property not found");
    else if (code == 3)
        log("Error in assignment of tag in line: " + n + ", " + why + ", nothing written");
    else
        log("Error in assignment of tag in line: " + n);
    abort = true;
}

void RequestRun::keywordLine(const std::string& line)
{
    const KeywordLine kw = parseKeywordLine(line);
    // The keyword table gives each keyword its handler; a keyword it lacks aborts the run at this
    // line.
    if (const KeywordRow* row = findKeyword(kw.keyword)) {
        row->handle(*this, kw.parameter);
        return;
    }
    log("Error in TEDS_req.txt file, in line  : " + std::to_string(lineNo));
    deviceRequest = false;
    abort = true;
}

// --- Shared by the keyword handlers -----------------------------------------------------------

void RequestRun::log(const std::string& text) { server.addLog(text); }

const std::string& RequestRun::selectedNode() const { return state.selectedNode; }

// Searches records 0 through TrLast inclusive. A matching record with aging set wins at once;
// otherwise the first match is returned, or -1 when there is none or id is empty.
int RequestRun::indexOfNode(const std::string& id)
{
    if (id.empty())
        return -1;
    int any = -1;
    for (int i = 0; i <= shell::TrLast(); ++i) {
        const auto* r = shell::record(i);
        if (r->id != id)
            continue;
        // The memory record of a dual switch, not its extra switch record.
        if (r->aging)
            return i;
        if (any < 0)
            any = i;
    }
    return any;
}

// Returns -1 and aborts either when no node was named or when the named node is no longer in the
// list.
int RequestRun::requireNode()
{
    if (selectedNode().empty()) {
        log("UTID and/or Node not specified in request");
        abort = true;
        return -1;
    }
    const int node = selectedIndex();
    if (node < 0) {
        log("Error: Selected node lost !");
        abort = true;
    }
    return node;
}

std::vector<std::string> RequestRun::headerLines() const
{
    std::vector<std::string> lines;
    if (!state.RequestDateTime.empty())
        lines.push_back("Requestdatetime " + state.RequestDateTime);
    if (!state.RequestDevice.empty())
        lines.push_back("Device " + state.RequestDevice);
    return lines;
}

std::string RequestRun::logHeader(const std::string& command) const
{
    return "Request (" + state.RequestDateTime + ") for " + command + " : " + server.now();
}

// WaitFileWritable empties TEDS_res.txt and its kept lines, trying up to four times one second
// apart, before the header line starts a fresh response.
bool RequestRun::openFrame(const std::string& command)
{
    bool ok = false;
    files.WaitFileWritable(files.file(kResponseFile), ok);
    if (!ok) {
        log("Error: Can't write requestfile");
        return false;
    }
    append(logHeader(command));
    return true;
}

// A failure to write is already logged by WriteToRequestFile, so append ignores ok.
void RequestRun::append(const std::string& line)
{
    bool ok = false;
    files.WriteToRequestFile(line, ok);
}

void RequestRun::report(const std::string& line)
{
    log(line);
    append(line);
}

void RequestRun::focusBack()
{
    // Focus is taken back only while the main window is shown.
    if (host.mainWindowVisible())
        view.takeFocus();
}

} // namespace server
