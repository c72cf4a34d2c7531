// A group of objects (319): it points to its members, each of which points back to it; the
// label's list owns the members. In the label file a group keeps only its members' names; the
// label links the members by name after reading.
#pragma once

#include <string>
#include <vector>

#include "objects/TObject.h"

class TGroup : public TObject {
 public:
  TGroup(TLabelCore* label, uint32_t id);
  // A copy names the same members but links none of them: whoever made it links them by name.
  TGroup(const TGroup& other);
  // Unlinks the members that still point here; the members themselves stay in the label.
  ~TGroup() override;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TGroup>(*this); }
  void Paint(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  void Select(bool flag) override;
  void SaveTrackRects() override;
  void AdjustDrag(POINT& delta) override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  // For the printer the base rendering; on screen the group's drag picture (PrepareRendering).
  void RenderToBitmap(TDC& dc, const RECT& rect, bool forPrint, bool dither, COLORREF planeColor) override;
  // The picture a dragged group shows: its members drawn into one bitmap of the rectangle's size
  // (at most 1000 pixels on the larger side), without the shapes and paragraphs, which draw
  // themselves while they are dragged; with `option` brightened. With `force` the base
  // rendering.
  void PrepareRendering(TDC& dc, const RECT& rect, bool force, bool option);

  // Links an object as a member (its Group becomes this group); a member of another group is
  // refused. Answers whether it is a member now.
  bool AddMember(TObject* member);
  // Takes an object out of the members without touching it otherwise; false when it was none.
  bool RemoveMember(TObject* member);
  // Unlinks every member (their Group and GroupID cleared) and empties the list.
  void ReleaseMembers();
  // Links the members by the stored names: for each name the first object of the label with
  // that name, without regard to case. A name that matches nothing is reported in the run log and skipped. Answers the
  // number of names that found no object.
  int LinkMembersByName();
  // The same among the given objects (a reader links a group to the objects read with it).
  int LinkMembersByName(const std::vector<TObject*>& candidates);

  std::vector<TObject*> Members;  // not owned
  std::vector<std::string> MemberNames;
};
