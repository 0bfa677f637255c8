#include "mailstore/DownloadResume.h"

#include <functional>
#include <memory>
#include <vector>

#include "mailstore/ClientStore.h"
#include "mailstore/DownloadRequests.h"
#include "mailstore/MailProps.h"
#include "platform/Clock.h"

namespace orv {
namespace {

using MailVisit = std::function<Result(IMessage& message, const EntryId& id)>;

// Received mail (not from me) of `folder` and every folder below it.
Result VisitFolder(IMsgStore& store, IMapiFolder& folder, const MailVisit& visit) {
  Result first = S_OK;
  auto keep = [&first](Result result) {
    if (first == S_OK) first = result;
  };
  std::unique_ptr<ITable> table;
  Result result = folder.GetContentsTable(table);
  if (result == S_OK) result = table->SetColumns({PR_ENTRYID});
  std::vector<PropRow> rows;
  while (result == S_OK && table->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    const EntryId id = rows[0][0].AsBinary();
    std::unique_ptr<IMessage> message;
    // A mail deleted meanwhile has nothing to resume.
    if (store.OpenMessage(id, message) != S_OK) continue;
    if ((ReadLong(*message, PR_MESSAGE_FLAGS).value_or(0) & MSGFLAG_FROMME) != 0) continue;
    keep(visit(*message, id));
  }
  keep(result);
  std::unique_ptr<ITable> subfolders;
  result = folder.GetHierarchyTable(subfolders);
  if (result == S_OK) result = subfolders->SetColumns({PR_ENTRYID});
  while (result == S_OK && subfolders->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    std::unique_ptr<IMapiFolder> subfolder;
    const Result opened = store.OpenFolder(rows[0][0].AsBinary(), subfolder);
    keep(opened == S_OK ? VisitFolder(store, *subfolder, visit) : opened);
  }
  keep(result);
  return first;
}

Result VisitReceivedMail(IMsgStore& store, const MailVisit& visit) {
  std::unique_ptr<IMapiFolder> inbox;
  const Result result = OpenStoreFolder(store, PR_CE_IPM_INBOX_ENTRYID, inbox);
  if (result != S_OK) return result;
  return VisitFolder(store, *inbox, visit);
}

// Calls `each` with every attachment of `message` and its status.
Result VisitAttachments(IMessage& message,
                        const std::function<Result(IAttach&, std::int32_t status)>& each) {
  std::vector<std::int32_t> numbers;
  Result result = AttachmentNumbers(message, numbers);
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    if (result == S_OK) result = message.OpenAttach(number, attach);
    if (result == S_OK) result = each(*attach, ReadLong(*attach, PROP_ATTACH_STATUS).value_or(0));
  }
  return result;
}

Result ResumeMail(IMessage& message, const EntryId& id, IEventReporter& reporter, FileTime now) {
  const std::int32_t status = ReadLong(message, PR_MSG_STATUS).value_or(0);
  if ((status & MSGSTATUS_REMOTE_DOWNLOAD) != 0) {
    if ((status & MSGSTATUS_BODY_FETCH_REQUESTED) != 0 || WaitsForRetry(message, now)) {
      return S_OK;
    }
    Result result =
        message.SetProps({PropValue::Long(PR_MSG_STATUS, status | MSGSTATUS_BODY_FETCH_REQUESTED)});
    return result == S_OK ? PostBodyFetch(message, id, reporter) : result;
  }
  return VisitAttachments(message, [&](IAttach& attach, std::int32_t itsStatus) {
    const std::int32_t order = ReadLong(attach, PROP_ATTACH_ORDER).value_or(0);
    if ((itsStatus & ATTACH_STATUS_DOWNLOAD_WANTED) == 0 ||
        (itsStatus & ATTACH_STATUS_FETCH_REQUESTED) != 0 || order < 1 ||
        WaitsForRetry(attach, now)) {
      return S_OK;
    }
    const Result result = attach.SetProps(
        {PropValue::Long(PROP_ATTACH_STATUS, itsStatus | ATTACH_STATUS_FETCH_REQUESTED)});
    return result == S_OK ? PostAttachmentFetch(message, attach, order, id, false, reporter)
                          : result;
  });
}

}  // namespace

Result ClearLeftFetchMarks(IMsgStore& store) {
  return VisitReceivedMail(store, [](IMessage& message, const EntryId&) {
    Result result = ChangeBits(message, PR_MSG_STATUS, 0, MSGSTATUS_BODY_FETCH_REQUESTED);
    if (result != S_OK) return result;
    return VisitAttachments(message, [](IAttach& attach, std::int32_t status) {
      if ((status & ATTACH_STATUS_FETCH_REQUESTED) == 0) return S_OK;
      return attach.SetProps(
          {PropValue::Long(PROP_ATTACH_STATUS, status & ~ATTACH_STATUS_FETCH_REQUESTED)});
    });
  });
}

Result ResumeDownloads(IMsgStore& store, IEventReporter& reporter) {
  const FileTime now = Clock().UtcNow();
  return VisitReceivedMail(store, [&](IMessage& message, const EntryId& id) {
    return ResumeMail(message, id, reporter, now);
  });
}

}  // namespace orv
