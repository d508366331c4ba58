// The loader's layout: natural sizes, margins, docking and the placement of a container's
// children (grid, column, row, flow, or where the description puts them).
#include <QFontMetrics>
#include <algorithm>

#include "platform/form_internal.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Layout

QSize FormLoader::naturalSize(Control* c) const {
    const QFontMetrics fm(c->Font());
    const int textH = fm.height();
    auto textW = [&](const QString& caption) { return fm.horizontalAdvance(captionText(caption)); };
    // A caption is as wide as the widget that shows it needs for its text at its font (the
    // style's box or circle and its spacing included), never narrower: else it is cut.
    const int hintW = c->widget() ? c->widget()->sizeHint().width() : 0;
    if (auto* x = dynamic_cast<Label*>(c)) return {std::max({8, textW(x->Caption()) + 4, hintW}), textH + 2};
    if (auto* x = dynamic_cast<CheckBox*>(c))
        return {std::max(textW(x->Caption()) + 24, hintW), std::max(17, textH + 4)};
    if (auto* x = dynamic_cast<RadioButton*>(c))
        return {std::max(textW(x->Caption()) + 24, hintW), std::max(17, textH + 4)};
    if (auto* x = dynamic_cast<Button*>(c)) return {std::max(75, textW(x->Caption()) + 20), 25};
    if (dynamic_cast<ComboBox*>(c)) return {145, std::max(21, textH + 8)};
    if (dynamic_cast<Edit*>(c)) return {121, std::max(21, textH + 8)};
    if (dynamic_cast<Memo*>(c)) return {185, 89};
    if (dynamic_cast<TrackBar*>(c)) return {150, 45};
    if (auto* x = dynamic_cast<ProgressBar*>(c)) return x->Vertical() ? QSize{16, 150} : QSize{150, 16};
    if (auto* x = dynamic_cast<StringGrid*>(c)) {
        int cols = 0;
        for (int i = 0; i < x->ColCount(); ++i) cols += x->ColWidths(i) + 1;
        return {std::min(cols + 4, 600), std::min(x->RowCount() * (x->DefaultRowHeight() + 1) + 4, 400)};
    }
    if (auto* x = dynamic_cast<Image*>(c))
        return x->Picture().isNull() ? QSize(105, 105) : x->Picture().size();
    if (auto* x = dynamic_cast<RadioGroup*>(c)) {
        int cols = std::max(1, x->Columns());
        int rows = (int(x->Items().size()) + cols - 1) / cols;
        int widest = 0;
        for (const QString& item : x->Items()) widest = std::max(widest, textW(item));
        return {std::max({185, textW(x->Caption()) + 24, cols * (widest + 32) + 16, hintW}),
                20 + std::max(1, rows) * std::max(20, textH + 6) + 6};
    }
    if (auto* x = dynamic_cast<ToolButton*>(c)) return x->Separator() ? QSize(8, 22) : QSize(23, 22);
    if (dynamic_cast<ToolBar*>(c)) return {150, 29};
    if (dynamic_cast<StatusBar*>(c)) return {150, 19};
    if (dynamic_cast<PageControl*>(c)) return {289, 193};
    return {185, 105};
}

QMargins FormLoader::margins(Container* k) const {
    auto it = specs_.find(k);
    int m = it != specs_.end() ? it->second.margin : -1;
    if (dynamic_cast<GroupBox*>(k) || dynamic_cast<RadioGroup*>(k)) {
        int title = QFontMetrics(k->Font()).height() + 4;
        return m < 0 ? QMargins(8, title + 2, 8, 8) : QMargins(m, title + m, m, m);
    }
    if (dynamic_cast<ToolBar*>(k)) return m < 0 ? QMargins(5, 2, 2, 2) : QMargins(m, m, m, m);
    if (m < 0) m = dynamic_cast<Panel*>(k) ? 4 : 8;
    return QMargins(m, m, m, m);
}

// The controls whose caption is their text beside a box or circle, or in their items.
bool FormLoader::showsCaption(const Control* c) {
    return dynamic_cast<const CheckBox*>(c) || dynamic_cast<const RadioButton*>(c) ||
           dynamic_cast<const RadioGroup*>(c);
}

// A caption the description places and gives a width too small for its text at the font
// shown widens to its text where the space to its right is free: no other control of the
// container there, and inside a container of given width w.
void FormLoader::widenCaptions(Container* k, const std::vector<Control*>& placed, int w) {
    for (Control* ch : placed) {
        if (!showsCaption(ch) || !place_[ch].width) continue;
        const int needs = naturalSize(ch).width();
        if (needs <= ch->Width()) continue;
        const QRect strip(ch->Left() + ch->Width(), ch->Top(), needs - ch->Width(), ch->Height());
        if (w > 0 && strip.right() >= w) continue;
        bool free = true;
        for (Control* other : k->Controls())
            if (other != ch && !dynamic_cast<TabSheet*>(other) &&
                strip.intersects(QRect(other->Left(), other->Top(), other->Width(), other->Height())))
                free = false;
        if (free) ch->setWidth(needs);
    }
}

// Places the children of k that are not docked, and returns the extent they need.
QSize FormLoader::arrange(Container* k, int w) {
    QSize ext = place(k, w);
    std::vector<Control*> free;
    for (Control* ch : k->Controls())
        if (ch->getAlign() == Align::None && !dynamic_cast<TabSheet*>(ch)) free.push_back(ch);
    widenCaptions(k, free, w);
    const QMargins m = margins(k);
    for (Control* ch : free) ext.setWidth(std::max(ext.width(), ch->Left() + ch->Width() + m.right()));
    return ext;
}

QSize FormLoader::place(Container* k, int w) {
    const auto specIt = specs_.find(k);
    LayoutSpec spec = specIt != specs_.end() ? specIt->second : LayoutSpec{};
    const QMargins m = margins(k);
    std::vector<Control*> free;
    for (Control* ch : k->Controls())
        if (ch->getAlign() == Align::None && !dynamic_cast<TabSheet*>(ch)) free.push_back(ch);

    // Sizes first.
    for (Control* ch : free) {
        Placement& p = place_[ch];
        auto* sub = dynamic_cast<Container*>(ch);
        if (sub && !dynamic_cast<PageControl*>(ch) && !dynamic_cast<RadioGroup*>(ch) &&
            !(p.width && p.height) && (!sub->Controls().empty() || specs_.count(sub))) {
            QSize fit = fitSize(sub, p.width ? ch->Width() : -1);
            ch->setWidth(p.width ? ch->Width() : fit.width());
            ch->setHeight(p.height ? ch->Height() : fit.height());
        } else {
            QSize n = naturalSize(ch);
            if (!p.width) ch->setWidth(n.width());
            if (!p.height) ch->setHeight(n.height());
            // A caption the layout places is as wide as its text needs: the controls after
            // it make room.
            const bool flows = spec.mode != Mode::None && !(p.left && p.top);
            if (p.width && flows && showsCaption(ch)) ch->setWidth(std::max(ch->Width(), n.width()));
        }
        if (sub) layout(sub, ch->Width(), ch->Height());
    }

    int right = 0, bottom = 0;
    auto extend = [&](Control* ch) {
        right = std::max(right, ch->Left() + ch->Width());
        bottom = std::max(bottom, ch->Top() + ch->Height());
    };
    std::vector<Control*> flowing;
    for (Control* ch : free) {
        const Placement& p = place_[ch];
        if (spec.mode == Mode::None || (p.left && p.top)) {
            if (!p.left && spec.mode != Mode::None) ch->setLeft(m.left());
            extend(ch);
        } else {
            flowing.push_back(ch);
        }
    }
    if (auto* bar = dynamic_cast<ToolBar*>(k)) {  // a tool bar places its buttons itself
        bar->arrange();
        return {right + m.right(), bottom + m.bottom()};
    }
    if (flowing.empty()) return {right + m.right(), bottom + m.bottom()};

    if (spec.mode == Mode::Grid) {
        int columns = spec.columns;
        int nextRow = 0, nextCol = 0;
        struct Cell {
            Control* c;
            int row, col, span;
        };
        std::vector<Cell> cells;
        int maxCol = 0, maxRow = 0;
        for (Control* ch : flowing) {
            const Placement& p = place_[ch];
            int row, col;
            if (p.row >= 0) {  // a row alone continues that row
                row = p.row;
                col = p.col >= 0 ? p.col : (row == nextRow ? nextCol : 0);
            } else if (p.col >= 0) {  // a column alone: this row, or the next when passed
                row = nextRow + (p.col < nextCol ? 1 : 0);
                col = p.col;
            } else {  // reading order, `columns` cells a row
                if (nextCol >= columns) {
                    nextCol = 0;
                    ++nextRow;
                }
                row = nextRow;
                col = nextCol;
            }
            cells.push_back({ch, row, col, p.colSpan});
            nextRow = row;
            nextCol = col + p.colSpan;
            maxCol = std::max(maxCol, col + p.colSpan);
            maxRow = std::max(maxRow, row + 1);
        }
        std::vector<int> colW(size_t(maxCol), 0), rowH(size_t(maxRow), 0);
        for (const Cell& cell : cells) {
            rowH[size_t(cell.row)] = std::max(rowH[size_t(cell.row)], cell.c->Height());
            if (cell.span == 1) colW[size_t(cell.col)] = std::max(colW[size_t(cell.col)], cell.c->Width());
        }
        for (const Cell& cell : cells) {
            if (cell.span == 1) continue;
            int have = spec.hspace * (cell.span - 1);
            for (int i = 0; i < cell.span; ++i) have += colW[size_t(cell.col + i)];
            if (have < cell.c->Width()) colW[size_t(cell.col + cell.span - 1)] += cell.c->Width() - have;
        }
        // Columns wider than a container of given width allows take from its right margin,
        // then from the space between them, down to a frame's width each, before any control
        // reaches beyond the container.
        int hspace = spec.hspace;
        if (w > 0 && maxCol > 0) {
            int need = m.left() + m.right() + hspace * (maxCol - 1);
            for (int cw : colW) need += cw;
            int over = need - w;
            over -= std::clamp(over, 0, std::max(0, m.right() - 2));
            if (over > 0 && maxCol > 1) {
                const int spare = std::max(0, hspace - 2);
                hspace -= std::min(spare, (over + maxCol - 2) / (maxCol - 1));
            }
        }
        std::vector<int> colX(size_t(maxCol) + 1, m.left()), rowY(size_t(maxRow) + 1, m.top());
        for (int i = 0; i < maxCol; ++i) colX[size_t(i) + 1] = colX[size_t(i)] + colW[size_t(i)] + hspace;
        for (int i = 0; i < maxRow; ++i)
            rowY[size_t(i) + 1] = rowY[size_t(i)] + rowH[size_t(i)] + spec.vspace;
        for (const Cell& cell : cells) {
            int y = rowY[size_t(cell.row)] + (rowH[size_t(cell.row)] - cell.c->Height()) / 2;
            cell.c->setLeft(colX[size_t(cell.col)]);
            cell.c->setTop(y);
            extend(cell.c);
        }
    } else {
        const int limit = (w > 0 ? w : (designW_ > 0 ? designW_ : 800)) - m.right();
        int x = m.left(), y = m.top(), lineH = 0;
        for (Control* ch : flowing) {
            if (spec.mode == Mode::Column) {
                ch->setLeft(m.left());
                ch->setTop(y);
                y += ch->Height() + spec.vspace;
            } else {
                if (spec.mode == Mode::Flow && x > m.left() && x + ch->Width() > limit) {
                    x = m.left();
                    y += lineH + spec.vspace;
                    lineH = 0;
                }
                ch->setLeft(x);
                ch->setTop(y);
                x += ch->Width() + spec.hspace;
                lineH = std::max(lineH, ch->Height());
            }
            extend(ch);
        }
    }
    return {right + m.right(), bottom + m.bottom()};
}

// The size a container without explicit size needs for its children.
QSize FormLoader::fitSize(Container* k, int w) {
    QSize ext = arrange(k, w);
    int dockedH = 0, dockedW = 0;
    for (Control* ch : k->Controls()) {
        switch (ch->getAlign()) {
            case Align::Top:
            case Align::Bottom:
                dockedH += place_[ch].height ? ch->Height() : naturalSize(ch).height();
                dockedW = std::max(dockedW, naturalSize(ch).width());
                break;
            case Align::Left:
            case Align::Right:
            case Align::Client:
                dockedW += place_[ch].width ? ch->Width() : naturalSize(ch).width();
                dockedH = std::max(dockedH, place_[ch].height ? ch->Height() : naturalSize(ch).height());
                break;
            default:
                break;
        }
    }
    int width = std::max({ext.width(), dockedW, 16});
    int height = std::max({ext.height(), dockedH, 16});
    if (auto* g = dynamic_cast<GroupBox*>(k); g && !g->Caption().isEmpty())
        width = std::max(width, QFontMetrics(k->Font()).horizontalAdvance(captionText(g->Caption())) + 24);
    return {width, height};
}

// Lays out a container of known client size: docked children first, then the others.
void FormLoader::layout(Container* k, int w, int h) {
    if (auto* pc = dynamic_cast<PageControl*>(k)) {
        for (int i = 0; i < pc->PageCount(); ++i)
            layout(pc->Pages(i), std::max(0, w - 8), std::max(0, h - 30));
        return;
    }
    // Thickness of docked children that do not give it themselves.
    for (Control* ch : k->Controls()) {
        const Align a = ch->getAlign();
        if (a == Align::None) continue;
        const Placement& p = place_[ch];
        auto* sub = dynamic_cast<Container*>(ch);
        const bool fits = sub && !dynamic_cast<PageControl*>(ch) && !sub->Controls().empty();
        if ((a == Align::Top || a == Align::Bottom) && !p.height)
            ch->setHeight(fits ? fitSize(sub, w).height() : naturalSize(ch).height());
        if ((a == Align::Left || a == Align::Right) && !p.width)
            ch->setWidth(fits ? fitSize(sub, -1).width() : naturalSize(ch).width());
    }
    k->realign();
    for (Control* ch : k->Controls())
        if (ch->getAlign() != Align::None)
            if (auto* sub = dynamic_cast<Container*>(ch)) layout(sub, ch->Width(), ch->Height());
    arrange(k, w);
}

}  // namespace platform
